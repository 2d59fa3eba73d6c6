/*
 * Plays the slides in a coroutine that suspends while each one shows, and leaves through one exit
 * shared by the natural end and Skip. `running_` lets Skip stop the coroutine, and `leaving_`
 * records that the exit has begun, so the next scene is asked for once per run.
 */
#include "menus/AnimationSequencer.h"

#include "menus/Fader.h"
#include "platform/core/Engine.h"
#include "platform/core/Operations.h"

namespace game {

void AnimationSequencer::fields(platform::FieldVisitor& f) {
    f("animationPanels", animationPanels)("panelTime", panelTime, {0, 60})(
        "endFrameTime", endFrameTime, {0, 60})("sceneToLoad", sceneToLoad)("shouldFadeAtEnd",
                                                                           shouldFadeAtEnd);
    f("skipButton", skipButton);
}

void AnimationSequencer::operations(platform::OperationVisitor& ops) {
    ops("DisableAllPanels", [this] { DisableAllPanels(); })("Skip", [this] { Skip(); });
}

void AnimationSequencer::onSceneStart() {
    index = 0;
    leaving_ = false;
    DisableAllPanels();
    if (skipButton) skipButton->setSwitchedOn(false);
    running_ = startSequence(slideshow());
}

void AnimationSequencer::Skip() {
    if (leaving_) return;
    // Stopped before leaving, or the slideshow would run on and reach `leave` a second time.
    stopSequence(running_);
    leave();
}

void AnimationSequencer::leave() {
    leaving_ = true;
    if (shouldFadeAtEnd)
        fadeToScene(*this, sceneToLoad);
    else
        engine().loadScene(sceneToLoad);
}

void AnimationSequencer::DisableAllPanels() {
    for (const platform::ObjectRef& panel : animationPanels)
        if (panel) panel->setSwitchedOn(false);
}

platform::Sequence AnimationSequencer::slideshow() {
    while (index < static_cast<int>(animationPanels.size())) {
        DisableAllPanels();
        // An empty slot shows nothing but still takes its `panelTime`.
        if (platform::SceneObject* slide = animationPanels[static_cast<std::size_t>(index)].get())
            slide->setSwitchedOn(true);
        co_await platform::wait(panelTime);
        ++index;
        // A first-time player sees the opening slide; from the second on the intro may be skipped.
        if (index == 1 && skipButton) skipButton->setSwitchedOn(true);
    }
    // The last slide is still on here. Three slides at the default times take 3 * 3 + 1 = 10
    // seconds.
    co_await platform::wait(endFrameTime);
    leave();
}

}  // namespace game
