#include "menus/AnimationSequencer.h"

#include "menus/Fader.h"
#include "platform/core/Engine.h"
#include "platform/core/Operations.h"

namespace game {

void AnimationSequencer::fields(platform::FieldVisitor& f) {
    f("animationPanels", animationPanels)("panelTime", panelTime, {0, 60})(
        "endFrameTime", endFrameTime, {0, 60})("sceneToLoad", sceneToLoad)("shouldFadeAtEnd",
                                                                           shouldFadeAtEnd);
}

void AnimationSequencer::operations(platform::OperationVisitor& ops) {
    ops("DisableAllPanels", [this] { DisableAllPanels(); });
}

void AnimationSequencer::onSceneStart() {
    index = 0;
    DisableAllPanels();
    startSequence(slideshow());
}

void AnimationSequencer::DisableAllPanels() {
    for (const platform::ObjectRef& panel : animationPanels)
        if (panel) panel->setSwitchedOn(false);
}

platform::Sequence AnimationSequencer::slideshow() {
    while (index < static_cast<int>(animationPanels.size())) {
        DisableAllPanels();
        if (platform::SceneObject* slide = animationPanels[static_cast<std::size_t>(index)].get())
            slide->setSwitchedOn(true);
        co_await platform::wait(panelTime);
        ++index;
    }
    co_await platform::wait(endFrameTime);
    if (shouldFadeAtEnd)
        fadeToScene(*this, sceneToLoad);
    else
        engine().loadScene(sceneToLoad);
}

}  // namespace game
