/*
 * Shows which levels can be played and leads on to a level, the shop or the main menu. The
 * unlocked flags from LevelManager decide each button's state, at the scene start and whenever the
 * "SetButtons" operation is called. A level is entered by running the loader's sequence on this
 * component, while the way back goes through the fader.
 */
#include "menus/LevelSelector.h"

#include "menus/Fader.h"
#include "platform/core/Log.h"
#include "platform/core/Operations.h"
#include "save/LevelManager.h"
#include "services/AudioManager.h"

namespace game {

void LevelSelector::fields(platform::FieldVisitor& f) {
    f("buttons", buttons)("shopShipsMenu", shopShipsMenu)("loadManager", loadManager);
}

void LevelSelector::operations(platform::OperationVisitor& ops) {
    ops("PlayLevel", [this](int i) { PlayLevel(i); })("Back", [this] { Back(); });
    ops("ShopShips", [this] { ShopShips(); })("SetButtons", [this] { SetButtons(); });
}

void LevelSelector::onSceneStart() {
    if (shopShipsMenu) shopShipsMenu->setSwitchedOn(false);
    SetButtons();
}

void LevelSelector::SetButtons() {
    const std::vector<bool>& unlocked = LevelManager::levelsUnlocked();
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        platform::Button* button = buttons[k].get();
        if (!button) continue;
        // A level the record doesn't reach counts as locked: with three flags and five buttons,
        // the last two are locked whatever the flags say.
        const bool playable = k < unlocked.size() && unlocked[k];
        button->interactable = playable;
        if (auto* label = button->object().findInChildren<platform::Text>(true))
            label->text = playable ? "play" : "locked";
    }
}

void LevelSelector::PlayLevel(int i) {
    playSound("uiButtonClick");
    if (!loadManager) {
        platform::Log::error("LevelSelector: no level loader to load level " + std::to_string(i));
        return;
    }
    // LoadAsync only returns the sequence; starting it here is what makes the wait and the load
    // run.
    startSequence(loadManager->LoadAsync(i));
}

void LevelSelector::Back() {
    playSound("uiButtonClick");
    fadeToScene(*this, "Menu");
}

void LevelSelector::ShopShips() {
    playSound("uiButtonClick");
    if (shopShipsMenu) shopShipsMenu->setSwitchedOn(true);
    object().setSwitchedOn(false);
}

}  // namespace game
