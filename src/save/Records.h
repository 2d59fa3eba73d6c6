#pragma once
// Every value the game keeps in the save store, each declared once: its key, its shape, the
// entries it may hold, its default and how its first use loads it (Records.cpp). The progress
// records and the components that save (the intro check, the settings) work on these.
#include <cstdint>
#include <vector>

#include "save/ProgressRecord.h"

namespace game {

/// The control choices of a player who chose none, and the fit of a stored list (ControlsManager.cpp).
std::vector<std::int32_t> defaultControlChoices();
void fitControlChoices(std::vector<std::int32_t>& stored);

}  // namespace game

namespace game::records {

/// "coins": the coin balance; 0 and no file until it changes.
extern ProgressRecord<std::int32_t> coins;
/// "levels_unlocked": one flag per level, the first level unlocked; written at once without a file.
extern ProgressRecord<std::vector<bool>> levelsUnlocked;
/// "high_scores": the best score per level, zeros at first; written at once without a file.
extern ProgressRecord<std::vector<std::int32_t>> highScores;
/// "purchased_ships": one "bought" flag per ship id; loaded only when the shop's ship data says.
extern ProgressRecord<std::vector<bool>> purchasedShips;
/// "equipped_ship_id": the equipped ship, 0 at first; loaded with "purchased_ships".
extern ProgressRecord<std::int32_t> equippedShipId;
/// "start_animation": true once the intro has been set to play; the intro check reads it.
extern ProgressRecord<bool> startAnimation;
/// "settings": graphics, music and sound toggles; read and written by the settings screen.
extern ProgressRecord<std::vector<bool>> settings;
/// "hints_shown": true once the first level's hints have been shown; no file (an older save) reads false.
extern ProgressRecord<bool> hintsShown;
/// "controls": the player's control choices (stick, dead zone, hand, size, opacity, vibration,
/// shake); an entry out of range takes its default (ControlsManager).
extern ProgressRecord<std::vector<std::int32_t>> controls;
/// "key_bindings": the keys, then the gamepad buttons, the player chose for each bound input.
extern ProgressRecord<std::vector<std::int32_t>> keyBindings;

/// Entries of "controls" and of "key_bindings".
inline constexpr std::size_t kControlChoiceCount = 7;
inline constexpr std::size_t kKeyBindingCount = 14;

}  // namespace game::records
