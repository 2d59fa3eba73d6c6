/*
 * Pausing and resuming turn on one flag, `open_`, and one tween handle. Opening, resuming and
 * leaving each cancel the fade held in that handle before going on, so two fades never pull at the
 * alpha together and an abandoned fade-in can't stop time later. Time stops either in the
 * fade-in's completion or directly in StopTimeNow.
 */
#include "level/PausePanel.h"

#include "level/PanelFlow.h"
#include "menus/Fader.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace game {

using platform::Handle;

void PausePanel::fields(platform::FieldVisitor& f) {
    f("tweenTime", tweenTime, {0, 60})("gameControlCG", gameControlCG)("asyncLoadManager", asyncLoadManager);
    f("ambientAudioSource", ambientAudioSource);
}

void PausePanel::operations(platform::OperationVisitor& ops) {
    ops("OpenPauseMenu", [this] { OpenPauseMenu(); })("ResumeLevel", [this] { ResumeLevel(); });
    ops("ReplayLevel", [this] { ReplayLevel(); })("AllLevels", [this] { AllLevels(); });
    ops("StopTimeNow", [this] { StopTimeNow(); });
}

void PausePanel::onCreate() {
    pauseCG = object().findComponent<platform::PanelGroup>();
}

void PausePanel::OpenPauseMenu() {
    open_ = true;
    if (gameControlCG) gameControlCG->interactable = false;
    if (ambientAudioSource) ambientAudioSource->pause();
    if (pauseTweenInstance) scene().tweens().cancel(pauseTweenInstance);
    if (pauseCG) pauseCG->blocksInput = true;
    // The completion captures the engine, not the panel, so it touches nothing of this component
    // when it runs.
    platform::Engine* engine = &this->engine();
    pauseTweenInstance =
        fadeGroup(*this, pauseCG, 1.0f, tweenTime, [engine] { engine->time().timeScale = 0.0f; });
}

void PausePanel::StopTimeNow() {
    if (!open_) return;  // the pause was refused (a dialogue, a win or lose panel) or resumed
    // Cancelling also drops the fade-in's completion, so the final alpha and the time scale are
    // set by hand below.
    if (pauseTweenInstance) scene().tweens().cancel(pauseTweenInstance);
    if (pauseCG) pauseCG->alpha = 1.0f;
    engine().time().timeScale = 0.0f;
}

void PausePanel::ResumeLevel() {
    // Cleared first: the object stays on during the fade-out, and a StopTimeNow arriving then must
    // find the panel closed.
    open_ = false;
    if (ambientAudioSource) ambientAudioSource->resume();
    giveControlsBack(*this, gameControlCG, this);
    engine().time().timeScale = 1.0f;
    if (pauseTweenInstance) scene().tweens().cancel(pauseTweenInstance);
    // The closing panel lets presses through, so the pause button can open it again.
    if (pauseCG) pauseCG->blocksInput = false;
    Handle<platform::SceneObject> self = &object();
    pauseTweenInstance = fadeGroup(*this, pauseCG, 0.0f, tweenTime, [self] {
        if (self) self->setSwitchedOn(false);
    });
}

// `open_` stays true when leaving, so the panel still counts as up and a wave announcement that
// ends meanwhile can't hand the controls back.
void PausePanel::restartTime() {
    engine().time().timeScale = 1.0f;
    // A fade-in still running would stop time again when it ends, freezing the load or the fade.
    if (pauseTweenInstance) scene().tweens().cancel(pauseTweenInstance);
}

void PausePanel::ReplayLevel() {
    restartTime();
    loadLevel(*this, asyncLoadManager, currentLevelNumber(*this));
}

void PausePanel::AllLevels() {
    restartTime();
    fadeToScene(*this, "LevelSelection");
}

}  // namespace game
