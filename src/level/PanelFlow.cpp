#include "level/PanelFlow.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace game {

using platform::Handle;
using platform::PanelGroup;

platform::TweenHandle fadeGroup(platform::Component& owner, Handle<PanelGroup> group, float to, float seconds,
                                std::function<void()> done) {
    if (!group) return {};
    auto tween = owner.scene().tweens().value(owner.object(), group->alpha, to, seconds, [group](float a) {
        if (group) group->alpha = a;
    });
    if (done) tween.onComplete(std::move(done));
    return tween;
}

int currentLevelNumber(const platform::Component& panel) {
    return panel.engine().activeSceneBuildIndex() - 1;
}

void loadLevel(platform::Component& panel, Handle<AsyncLoadManager> loader, int number) {
    if (!loader) {
        platform::Log::error("\"" + panel.object().name + "\" has no level loader to load level " +
                             std::to_string(number));
        return;
    }
    panel.startSequence(loader->LoadAsync(number));
}

}  // namespace game
