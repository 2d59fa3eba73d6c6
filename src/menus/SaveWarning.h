#pragma once
// Tells the player, once per run, that progress cannot be saved: its label stays hidden until the
// save store reports a value that did not reach its file (a full disk, a saves folder that cannot
// be written), and is then shown for as long as the screen is up. Once it has been up two
// seconds, later visits of the screen keep it hidden.
#include "platform/core/Component.h"
#include "platform/ui/UiControls.h"

namespace game {

class SaveWarning : public platform::Component {
  public:
    QUORVANE_COMPONENT(SaveWarning)

    platform::Handle<platform::Text> label;  ///< the line that says so, set in the scene

    void fields(platform::FieldVisitor& f) override;
    void onCreate() override;
    void onFrame(float dt) override;
};

}  // namespace game
