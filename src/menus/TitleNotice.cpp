#include "menus/TitleNotice.h"

#include "platform/core/AppInfo.h"
#include "platform/core/StaticState.h"
#include "platform/ui/UiControls.h"

namespace game {

namespace {
// How many of the front end's notices the player has been told this launch.
unsigned& told() {
    static unsigned& count = []() -> unsigned& {
        static unsigned state = 0;
        platform::StaticState::addReset([] { state = 0; });
        return state;
    }();
    return count;
}
}  // namespace

void TitleNotice::onSceneStart() {
    if (auto* label = object().findComponent<platform::Text>()) label->text.clear();
    showWhenUntold();
}

void TitleNotice::onFrame(float) {
    showWhenUntold();
}

void TitleNotice::showWhenUntold() {
    using platform::AppInfo;
    if (AppInfo::noticeCount() == told()) return;
    told() = AppInfo::noticeCount();
    if (auto* label = object().findComponent<platform::Text>()) label->text = AppInfo::notice();
}

}  // namespace game
