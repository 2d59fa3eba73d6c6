#include "save/ControlsManager.h"

#include <vector>

#include "save/Records.h"

namespace game {

namespace {

static_assert(records::kKeyBindingCount == 2 * platform::kBoundInputCount);

std::vector<int> toStored(const ControlChoices& c) {
    return {c.floatingStick ? 1 : 0, c.deadZoneStep,      c.leftHanded ? 1 : 0, c.sizeStep,
            c.opacityStep,           c.vibration ? 1 : 0, c.screenShake ? 1 : 0};
}

}  // namespace

std::vector<int> defaultControlChoices() {
    return toStored(ControlChoices());
}

// Each entry that is missing or out of its range takes its default, so that a file from an older
// or newer build, or edited by hand, never leaves a step off its table.
void fitControlChoices(std::vector<int>& stored) {
    const std::vector<int> defaults = defaultControlChoices();
    stored.resize(records::kControlChoiceCount, -1);
    for (std::size_t i = 0; i < records::kControlChoiceCount; ++i) {
        const bool flag = i == 0 || i == 2 || i == 5 || i == 6;
        const int most = flag ? 1 : ControlChoices::kSteps - 1;
        if (stored[i] < 0 || stored[i] > most) stored[i] = defaults[i];
    }
}

namespace {

ControlChoices fromStored(const std::vector<int>& s) {
    ControlChoices c;
    c.floatingStick = s[0] == 1;
    c.deadZoneStep = s[1];
    c.leftHanded = s[2] == 1;
    c.sizeStep = s[3];
    c.opacityStep = s[4];
    c.vibration = s[5] == 1;
    c.screenShake = s[6] == 1;
    return c;
}

ProgressRecord<std::vector<std::int32_t>>& record = records::controls;

// The choices in memory, made from the record at first use. Kept apart from the record's array so
// that callers change named fields; SaveData writes them back.
struct Choices {
    ControlChoices value;
    bool loaded = false;
};
Choices& current() {
    static Choices& c = []() -> Choices& {
        static Choices state;
        platform::StaticState::addReset([] { state = Choices(); });
        return state;
    }();
    return c;
}

}  // namespace

ControlChoices& ControlsManager::choices() {
    Choices& c = current();
    if (!c.loaded) {
        c.loaded = true;
        c.value = fromStored(record.value());
    }
    return c.value;
}

void ControlsManager::SaveData() {
    std::vector<int> stored = toStored(choices());
    fitControlChoices(stored);
    current().value = fromStored(stored);
    record.value() = stored;
    record.save();
}

std::optional<std::array<platform::InputBindings::Codes, 2>> ControlsManager::storedBindings() {
    const std::optional<std::vector<std::int32_t>> codes = records::keyBindings.read();
    if (!codes) return std::nullopt;
    if (!records::keyBindings.fits(*codes)) {
        SerializationManager::rejectLoaded(records::keyBindings.key());
        return std::nullopt;
    }
    std::array<platform::InputBindings::Codes, 2> tables{};
    for (std::size_t i = 0; i < records::kKeyBindingCount; ++i)
        tables[i / platform::kBoundInputCount][i % platform::kBoundInputCount] = (*codes)[i];
    return tables;
}

void ControlsManager::applyStoredBindings(platform::InputBindings& bindings) {
    const auto tables = storedBindings();
    if (!tables) return;
    bindings.setCodes(platform::InputDevice::Keys, (*tables)[0]);
    bindings.setCodes(platform::InputDevice::Gamepad, (*tables)[1]);
}

void ControlsManager::SaveBindings(const platform::InputBindings& bindings) {
    std::vector<int> codes;
    codes.reserve(records::kKeyBindingCount);
    for (const auto device : {platform::InputDevice::Keys, platform::InputDevice::Gamepad})
        for (const int code : bindings.codes(device)) codes.push_back(code);
    records::keyBindings.value() = codes;
    records::keyBindings.save();
}

}  // namespace game
