#pragma once
// Tells the player, once per run, that progress cannot be saved: the text label on its object
// stays hidden until the save store reports a value that did not reach its file (a full disk, a
// saves folder that cannot be written), and is then shown for as long as the screen is up. Once it
// has been up two seconds, later visits of the screen keep it hidden.
#include "platform/Component.h"

namespace game {

class SaveWarning : public platform::Component {
  public:
    QUORVANE_COMPONENT(SaveWarning)

    void onCreate() override;
    void onFrame(float dt) override;
};

}  // namespace game
