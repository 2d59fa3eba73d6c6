/*
 * Defines the record behind each save key and keeps the list of key rules that the rest of the
 * save code can look up. The list lives behind rules(): registerSaveKey appends to it, while
 * saveKeyRules and findSaveKey only read it. Each record gets its default as a function, its
 * limits and its first-use mode, and the list records that must cover the levels or the control
 * choices also get a function that fits a stored list.
 */
#include "save/Records.h"

#include "save/LevelCount.h"

namespace game {

namespace {

// A function-local static is built on the first call, so a rule registered while globals are still
// being constructed finds the list ready.
std::vector<SaveKeyRule>& rules() {
    static std::vector<SaveKeyRule> all;
    return all;
}

std::vector<bool> firstLevelUnlocked() {
    std::vector<bool> flags(kLevelCount, false);
    flags[0] = true;
    return flags;
}

// Keep the progress that is there; fill in what an older or damaged file lacks.
void fillToEveryLevel(std::vector<bool>& flags) {
    // Only missing entries are added: with five levels, {true, true} becomes {true, true, false,
    // false, false}, and an empty list gains the unlocked first level.
    const std::vector<bool> defaults = firstLevelUnlocked();
    for (std::size_t i = flags.size(); i < defaults.size(); ++i) flags.push_back(defaults[i]);
}

void fillToEveryLevel(std::vector<std::int32_t>& scores) {
    if (scores.size() < kLevelCount) scores.resize(kLevelCount, 0);
}

}  // namespace

const std::vector<SaveKeyRule>& saveKeyRules() {
    return rules();
}

// The pointer goes into the list itself, so a later registerSaveKey may invalidate it. For a
// repeated key, the first rule registered is the one found.
const SaveKeyRule* findSaveKey(std::string_view key) {
    for (const SaveKeyRule& rule : rules())
        if (rule.key == key) return &rule;
    return nullptr;
}

void registerSaveKey(const SaveKeyRule& rule) {
    rules().push_back(rule);
}

// In the order the save inspector lists them.
namespace records {

ProgressRecord<std::int32_t> coins(
    "coins", {}, [] { return std::int32_t{0}; }, FirstUse::Load);
ProgressRecord<std::vector<bool>> levelsUnlocked("levels_unlocked", Limits::exactly(kLevelCount),
                                                 firstLevelUnlocked, FirstUse::LoadOrWrite, fillToEveryLevel);
ProgressRecord<std::vector<std::int32_t>> highScores(
    "high_scores", Limits::exactly(kLevelCount, true),
    [] { return std::vector<std::int32_t>(kLevelCount, 0); }, FirstUse::LoadOrWrite, fillToEveryLevel);
ProgressRecord<std::vector<bool>> purchasedShips(
    "purchased_ships", {}, [] { return std::vector<bool>(); }, FirstUse::Nothing);
ProgressRecord<std::int32_t> equippedShipId(
    "equipped_ship_id", {.nonNegative = true}, [] { return std::int32_t{0}; }, FirstUse::Nothing);
// The intro check always stores true: the intro has played (or is playing) once.
ProgressRecord<bool> startAnimation(
    "start_animation", {}, [] { return true; }, FirstUse::Nothing);
ProgressRecord<std::vector<bool>> settings(
    "settings", Limits::exactly(3),
    [] {
        return std::vector<bool>{true, true, true};
    },
    FirstUse::Nothing);
ProgressRecord<bool> hintsShown(
    "hints_shown", {}, [] { return false; }, FirstUse::Load);
ProgressRecord<std::vector<std::int32_t>> controls("controls", Limits::exactly(kControlChoiceCount, true),
                                                   defaultControlChoices, FirstUse::Load, fitControlChoices);
ProgressRecord<std::vector<std::int32_t>> keyBindings(
    "key_bindings", Limits::exactly(kKeyBindingCount), [] { return std::vector<std::int32_t>(); },
    FirstUse::Nothing);

}  // namespace records

}  // namespace game
