/*
 * Winning is a single run of steps at the panel's creation, and what follows is only the choice of
 * a way out. The level is brought to rest first, then the unlock is recorded and the fade-in
 * started. The buttons either start a numbered level load on this panel or fade to a named scene.
 */
#include "level/WinPanel.h"

#include "level/PanelFlow.h"
#include "menus/Fader.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "save/LevelManager.h"
#include "services/AudioManager.h"
#include "ship/PlayerMovement.h"

namespace game {

void WinPanel::fields(platform::FieldVisitor& f) {
    f("tweenTime", tweenTime, {0, 60})("levelToLoad", levelToLoad, {1, 1000})("gameControlCG", gameControlCG);
    f("asyncLoadManager", asyncLoadManager)("ambientAudioSource", ambientAudioSource);
}

void WinPanel::operations(platform::OperationVisitor& ops) {
    ops("NextLevel", [this] { NextLevel(); })("ReplayLevel", [this] { ReplayLevel(); });
    ops("EndGame", [this] { EndGame(); })("AllLevels", [this] { AllLevels(); });
}

void WinPanel::onCreate() {
    if (gameControlCG) gameControlCG->interactable = false;
    if (ambientAudioSource) ambientAudioSource->volume = 0.0f;
    if (player) {
        if (auto* body = player->findComponent<platform::Rigidbody>())
            body->setVelocity(platform::Vec2(0.0f));
        if (auto* movement = player->findComponent<PlayerMovement>()) movement->setEnabled(false);
        // The ship leaves the fight: a shot still in flight or a blast can no longer reach it, so a
        // won level never turns into a lost one under the win panel.
        if (auto* box = player->findComponent<platform::BoxCollider>()) box->setEnabled(false);
    }
    playSound("win");
    // Has to come before the fade below, which does nothing without a group.
    winPanelCG = object().findComponent<platform::PanelGroup>();
    // Level numbers count from 1 and the index from 0: a `levelToLoad` of 5 unlocks index 4.
    LevelManager::UnlockLevel(levelToLoad - 1);
    fadeGroup(*this, winPanelCG, 1.0f, tweenTime);
}

void WinPanel::NextLevel() {
    loadLevel(*this, asyncLoadManager, levelToLoad);
}

void WinPanel::ReplayLevel() {
    // The number comes from the active scene, not from `levelToLoad`, so a replay doesn't depend
    // on which level is set as next.
    loadLevel(*this, asyncLoadManager, currentLevelNumber(*this));
}

void WinPanel::EndGame() {
    fadeToScene(*this, "End");
}

void WinPanel::AllLevels() {
    fadeToScene(*this, "LevelSelection");
}

}  // namespace game
