#pragma once
// The line on the title screen that tells the player what the front end has to say
// (AppInfo::notice): that progress will not be kept in this browser, say. It is told once a
// launch: on the first title shown after the front end set it, also when that title is already
// up; the label of its object stays empty otherwise.
#include "platform/core/Component.h"

namespace game {

class TitleNotice : public platform::Component {
  public:
    QUORVANE_COMPONENT(TitleNotice)

    void onSceneStart() override;
    void onFrame(float) override;

  private:
    void showWhenUntold();
};

}  // namespace game
