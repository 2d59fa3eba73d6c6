/*
 * Drives one panel's alpha for both directions of a scene change. The scene start sets the panel
 * to black and fades it in; fadeToScene finds the scene's fader and passes it the scene load as
 * the completion of the fade-out. `fadingOut_` is set by the first fade-out and not cleared here,
 * so later requests for either fade are ignored.
 */
#include "menus/Fader.h"

#include <string>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace game {

using platform::Handle;
using platform::PanelGroup;

void Fader::onSceneStart() {
    cg = object().findComponent<PanelGroup>();
    if (!cg) {
        platform::Log::error("Fader on \"" + object().name + "\" has no PanelGroup to fade");
        return;
    }
    cg->interactable = false;
    // Set before FadeIn, because fade starts from whatever alpha the panel has.
    cg->alpha = 1.0f;
    FadeIn();
}

void Fader::FadeIn() {
    if (!cg || fadingOut_) return;
    cg->blocksInput = false;
    fadeTween_ = fade(0.0f, nullptr);
}

void Fader::FadeOut(std::function<void()> OnComplete) {
    if (fadingOut_) return;
    // Set before the panel test, so a fader without a panel also accepts only one request.
    fadingOut_ = true;
    if (!cg) {  // nothing to fade: go on at once rather than strand the player
        if (OnComplete) OnComplete();
        return;
    }
    cg->blocksInput = true;
    fadeTween_ = fade(1.0f, std::move(OnComplete));
}

platform::TweenHandle Fader::fade(float to, std::function<void()> complete) {
    auto& tweens = scene().tweens();
    tweens.cancel(fadeTween_);  // a fade-out takes over from the fade-in: one tween owns the alpha
    Handle<PanelGroup> group = cg;
    // The time is the same whatever the distance: a fade-out that interrupts at alpha 0.4 still
    // takes the full second to reach 1.
    auto tween = tweens.value(object(), group->alpha, to, kFadeTime, [group](float a) {
        if (group) group->alpha = a;
    });
    if (complete) tween.onComplete(std::move(complete));
    return tween;
}

void fadeToScene(platform::Component& caller, std::string scene) {
    platform::Engine& engine = caller.engine();
    // Holds the engine and its own copy of the scene name, not the caller, which need not last
    // until the fade ends.
    auto load = [&engine, scene = std::move(scene)] { engine.loadScene(scene); };
    if (Fader* fader = Fader::instance.get())
        fader->FadeOut(load);
    else
        load();
}

}  // namespace game
