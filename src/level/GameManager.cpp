#include "level/GameManager.h"

#include "level/WaveSystem.h"

namespace game {

void GameManager::fields(platform::FieldVisitor& f) {
    f("dialogueScreen", dialogueScreen);
}

void GameManager::operations(platform::OperationVisitor& ops) {
    ops("StartGame", [this] { StartGame(); });
}

void GameManager::onCreate() {
    if (auto* waves = object().findComponent<WaveSystem>()) waves->setEnabled(false);
}

platform::Sequence GameManager::StartSequence() {
    // A level without a dialogue screen starts at once rather than waiting for ever.
    co_await platform::until([this] { return !dialogueScreen || !dialogueScreen->isExecuting(); });
    if (playerMovementInstance) playerMovementInstance->StartMovement();
    if (auto* waves = object().findComponent<WaveSystem>()) waves->setEnabled(true);
}

void GameManager::StartGame() {
    startSequence(StartSequence());
}

}  // namespace game
