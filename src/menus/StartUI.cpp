/*
 * Offers LoadMenu by name to scene bindings; the click starts first, then the fade to the menu.
 */
#include "menus/StartUI.h"

#include "menus/Fader.h"
#include "platform/core/Operations.h"
#include "services/AudioManager.h"

namespace game {

void StartUI::operations(platform::OperationVisitor& ops) {
    ops("LoadMenu", [this] { LoadMenu(); });
}

void StartUI::LoadMenu() {
    playSound("uiButtonClick");
    fadeToScene(*this, "Menu");
}

}  // namespace game
