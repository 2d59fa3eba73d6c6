#include "save/HintManager.h"

#include "save/Records.h"

namespace game {

namespace {
ProgressRecord<bool>& shown = records::hintsShown;
}

void HintManager::LoadData() {
    shown.load();
}

void HintManager::SaveData() {
    shown.value();  // loads first, so that a save before any read never writes over the file blind
    shown.save();
}

bool HintManager::Shown() {
    return shown.value();
}

void HintManager::MarkShown() {
    shown.value() = true;
    shown.save();
}

}  // namespace game
