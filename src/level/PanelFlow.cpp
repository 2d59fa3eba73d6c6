#include "level/PanelFlow.h"

#include <utility>
#include <vector>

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

void giveControlsBack(platform::Component& asker, const Handle<PanelGroup>& controls,
                      const LevelPanel* closing) {
    if (!controls) return;
    std::vector<LevelPanel*> panels;  // a handful, asked for on rare moments
    platform::Scene& scene = asker.scene();
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        scene.root(i).findAllInChildren<LevelPanel>(panels, true);
    for (const LevelPanel* panel : panels)
        if (panel != closing && panel->isUp()) return;
    controls->interactable = true;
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
