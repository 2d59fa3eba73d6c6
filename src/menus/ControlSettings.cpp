/*
 * Moves the control choices between the page's widgets and the shared record that
 * ControlsManager::choices() returns by reference. When the scene starts, the record fills the
 * toggles and value labels. After that, SaveData copies the toggles back and stores the record,
 * while a stepper changes its value in the record first and then goes through the same SaveData.
 */
#include "menus/ControlSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Operations.h"
#include "save/ControlsManager.h"
#include "services/AudioManager.h"

namespace game {

namespace {
// Rounds to the nearest whole number instead of cutting off: 0.125 becomes 12.5 and shows as
// "13%".
std::string percent(float share) {
    return std::to_string(static_cast<int>(std::lround(share * 100.0f))) + "%";
}
}  // namespace

void ControlSettings::fields(platform::FieldVisitor& f) {
    f("floatingToggle", floatingToggle)("leftHandedToggle", leftHandedToggle);
    f("vibrationToggle", vibrationToggle)("shakeToggle", shakeToggle);
    f("deadZoneText", deadZoneText)("sizeText", sizeText)("opacityText", opacityText);
}

void ControlSettings::operations(platform::OperationVisitor& ops) {
    ops("SaveData", [this] { SaveData(); });
    // Each stepper passes a reference into the shared record, looked up at the click, so step
    // changes the stored choice itself.
    ops("StepDeadZone", [this](int by) { step(ControlsManager::choices().deadZoneStep, by); });
    ops("StepSize", [this](int by) { step(ControlsManager::choices().sizeStep, by); });
    ops("StepOpacity", [this](int by) { step(ControlsManager::choices().opacityStep, by); });
}

void ControlSettings::onSceneStart() {
    showChoices();
}

void ControlSettings::showChoices() {
    const ControlChoices& c = ControlsManager::choices();
    // Without notifying: opening the page writes nothing.
    if (floatingToggle) floatingToggle->setIsOnWithoutNotify(c.floatingStick);
    if (leftHandedToggle) leftHandedToggle->setIsOnWithoutNotify(c.leftHanded);
    if (vibrationToggle) vibrationToggle->setIsOnWithoutNotify(c.vibration);
    if (shakeToggle) shakeToggle->setIsOnWithoutNotify(c.screenShake);
    showValues();
}

void ControlSettings::showValues() {
    const ControlChoices& c = ControlsManager::choices();
    // Step 0 reads as a word; the other steps show their share as a percentage.
    if (deadZoneText) deadZoneText->text = c.deadZoneStep == 0 ? "NONE" : percent(c.deadZone());
    if (sizeText) sizeText->text = percent(c.size());
    if (opacityText) opacityText->text = percent(c.opacity());
}

// A toggle that isn't set leaves its choice in the record as it was.
void ControlSettings::SaveData() {
    ControlChoices& c = ControlsManager::choices();
    if (floatingToggle) c.floatingStick = floatingToggle->isOn();
    if (leftHandedToggle) c.leftHanded = leftHandedToggle->isOn();
    if (vibrationToggle) c.vibration = vibrationToggle->isOn();
    if (shakeToggle) c.screenShake = shakeToggle->isOn();
    ControlsManager::SaveData();
}

// Clicks even at the end of the range, but saves only a real change: from 0, a step of -1 is
// clamped back to 0 and returns early. The value is written before SaveData so that the save
// includes it.
void ControlSettings::step(int& value, int by) {
    playSound("uiButtonClick");
    const int next = std::clamp(value + by, 0, ControlChoices::kSteps - 1);
    if (next == value) return;
    value = next;
    SaveData();
    showValues();
}

}  // namespace game
