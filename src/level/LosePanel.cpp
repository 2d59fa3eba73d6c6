/*
 * Carries out the loss in one go when the panel is created, then leaves the next move to two named
 * operations. Fading and loading are handed to shared helpers, which receive this component.
 */
#include "level/LosePanel.h"

#include "level/PanelFlow.h"
#include "menus/Fader.h"
#include "platform/core/SceneObject.h"
#include "services/AudioManager.h"

namespace game {

void LosePanel::fields(platform::FieldVisitor& f) {
    f("tweenTime", tweenTime, {0, 60})("gameControlCG", gameControlCG)("asyncLoadManager", asyncLoadManager);
    f("ambientAudioSource", ambientAudioSource);
}

void LosePanel::operations(platform::OperationVisitor& ops) {
    ops("ReplayLevel", [this] { ReplayLevel(); })("AllLevels", [this] { AllLevels(); });
}

void LosePanel::onCreate() {
    // This handle and the next are optional: an unset one skips its step.
    if (gameControlCG) gameControlCG->interactable = false;
    if (ambientAudioSource) ambientAudioSource->volume = 0.0f;
    playSound("lose");
    // Found here because `fields` does not supply it.
    losePanelCG = object().findComponent<platform::PanelGroup>();
    fadeGroup(*this, losePanelCG, 1.0f, tweenTime);
}

void LosePanel::ReplayLevel() {
    loadLevel(*this, asyncLoadManager, currentLevelNumber(*this));
}

void LosePanel::AllLevels() {
    fadeToScene(*this, "LevelSelection");
}

}  // namespace game
