/*
 * Keeps the page's labels and the saved bindings in step with the live table in the engine's
 * input. Catch only asks that table to wait for a press; the result is noticed in onFrame, through
 * the table's change count. saveWhenChanged then compares the codes with the last saved ones, and
 * show rewrites the labels and remembers the count it has shown.
 */
#include "menus/KeyBindings.h"

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Operations.h"
#include "save/ControlsManager.h"
#include "services/AudioManager.h"

namespace game {

using platform::InputBindings;
using platform::InputDevice;

void BindingLabel::fields(platform::FieldVisitor& f) {
    f("input", input)("device", device)("label", label);
}

void KeyBindings::fields(platform::FieldVisitor& f) {
    // Room for one entry per bound input on each of the two devices.
    f("labels", labels, platform::ListLength{2 * platform::kBoundInputCount});
}

void KeyBindings::operations(platform::OperationVisitor& ops) {
    ops("Catch", [this](int entry) { Catch(entry); })("ResetDefaults", [this] { ResetDefaults(); });
}

void KeyBindings::onSceneStart() {
    const InputBindings& bindings = engine().input().bindings();
    // The live codes are the starting point for comparison, so opening the page saves nothing.
    savedKeys_ = bindings.codes(InputDevice::Keys);
    savedButtons_ = bindings.codes(InputDevice::Gamepad);
    show();
}

void KeyBindings::onFrame(float) {
    if (engine().input().bindings().changes() == shownChanges_) return;
    saveWhenChanged();
    show();
}

void KeyBindings::onSwitchOff() {
    engine().input().bindings().cancelCatch();
}

void KeyBindings::Catch(int entry) {
    // An index outside the list is dropped before the click sound, and a catch already waiting is
    // left alone.
    if (entry < 0 || entry >= static_cast<int>(labels.size())) return;
    playSound("uiButtonClick");
    const BindingLabel& shown = labels[static_cast<std::size_t>(entry)];
    engine().input().bindings().catchNext(shown.device, shown.input);
    show();
}

void KeyBindings::ResetDefaults() {
    playSound("uiButtonClick");
    InputBindings& bindings = engine().input().bindings();
    // Ends a waiting catch first, so the next key press can't change the defaults just put back.
    bindings.cancelCatch();
    bindings.resetToDefaults();
    // Saves here because show takes over the current change count, after which onFrame sees no
    // difference and would not save.
    saveWhenChanged();
    show();
}

void KeyBindings::show() {
    const InputBindings& bindings = engine().input().bindings();
    shownChanges_ = bindings.changes();
    const auto waiting = bindings.catching();
    for (const BindingLabel& entry : labels) {
        if (!entry.label) continue;
        // Device and input must both match, since the same input has an entry for keys and another
        // for the gamepad.
        if (waiting && waiting->device == entry.device && waiting->input == entry.input)
            entry.label->text = entry.device == InputDevice::Keys ? "PRESS A KEY" : "PRESS BUTTON";
        else
            entry.label->text = bindings.nameOf(entry.device, bindings.code(entry.device, entry.input));
    }
}

void KeyBindings::saveWhenChanged() {
    const InputBindings& bindings = engine().input().bindings();
    if (bindings.codes(InputDevice::Keys) == savedKeys_ &&
        bindings.codes(InputDevice::Gamepad) == savedButtons_)
        return;
    // The copies move along with the save, so the same codes are not written again on the next
    // change of the count.
    savedKeys_ = bindings.codes(InputDevice::Keys);
    savedButtons_ = bindings.codes(InputDevice::Gamepad);
    ControlsManager::SaveBindings(bindings);
}

}  // namespace game
