/*
 * Shared steps for the level's panels: fading a panel group, handing the game controls back and
 * starting a level load. Each function checks the handle it is given first and does without its
 * effect when that is empty. Whether the controls may come back is read from the live scene at the
 * moment of asking, by searching the object trees under its roots for a panel that reports itself
 * up.
 */
#include "level/PanelFlow.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace game {

using platform::Handle;
using platform::PanelGroup;

platform::TweenHandle fadeGroup(platform::Component& owner, Handle<PanelGroup> group, float to, float seconds,
                                platform::SmallFunction<void()> done) {
    // With no group there is no tween, and `done` is dropped without being called.
    if (!group) return {};
    // The start value is read here, so a fade begun at alpha 0.4 runs on from 0.4.
    auto tween = owner.scene().tweens().value(owner.object(), group->alpha, to, seconds, [group](float a) {
        if (group) group->alpha = a;
    });
    if (done) tween.onComplete(std::move(done));
    return tween;
}

namespace {
// Whether a panel in `object`'s subtree, switched off or not, other than `closing`, is up. A walk
// rather than a list of the panels: the end of each wave's announcement asks, in play.
bool otherPanelUp(const platform::SceneObject& object, const LevelPanel* closing) {
    if (!object.alive()) return false;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const platform::Component& component = object.component(i);
        if (!component.alive()) continue;
        const auto* panel = dynamic_cast<const LevelPanel*>(&component);
        if (panel && panel != closing && panel->isUp()) return true;
    }
    for (std::size_t i = 0; i < object.childCount(); ++i)
        if (otherPanelUp(object.child(i), closing)) return true;
    return false;
}
}  // namespace

void giveControlsBack(platform::Component& asker, const Handle<PanelGroup>& controls,
                      const LevelPanel* closing) {
    if (!controls) return;
    platform::Scene& scene = asker.scene();
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (otherPanelUp(scene.root(i), closing)) return;
    controls->interactable = true;
}

int currentLevelNumber(const platform::Component& panel) {
    // Build index 4 is level 3.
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
