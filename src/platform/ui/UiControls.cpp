/*
 * Turns the presses, releases and actions that UiSystem routes into clicks, state changes and
 * calls to bindings and listeners. Pointer and action input share the same paths: a button counts
 * its holds in hold and letGo and clicks through click, while a toggle flips through setIsOn.
 * Interactability is checked when a press arrives and again before a pointer's click or flip.
 */
#include "platform/ui/UiControls.h"

#include <array>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace platform {

std::span<const std::string_view> enumNames(TextAlignment) {
    // Listed in the order of TextAlignment's values; static storage keeps the returned span valid
    // after the call.
    static constexpr std::array<std::string_view, 9> kNames{
        "topLeft", "top", "topRight", "left", "center", "right", "bottomLeft", "bottom", "bottomRight"};
    return kNames;
}

void Text::fields(FieldVisitor& f) {
    f("text", text)("fontSize", fontSize, {1, 400})("color", color)("alignment", alignment);
}

// ---- Button ----

void Button::fields(FieldVisitor& f) {
    controlFields(f);
    f("onClick", onClick);
}

void Button::operations(OperationVisitor& ops) {
    ops("Click", [this] { click(); });
}

void Button::addClickListener(std::function<void()> listener) {
    clickListeners_.add(std::move(listener));
}
void Button::addPressListener(std::function<void()> listener) {
    pressListeners_.add(std::move(listener));
}
void Button::addReleaseListener(std::function<void()> listener) {
    releaseListeners_.add(std::move(listener));
}

void Button::removeAllListeners() {
    clickListeners_.clear();
    pressListeners_.clear();
    releaseListeners_.clear();
}

void Button::click() {
    if (!isInteractable()) return;
    runControlActions(onClick, *this);
    clickListeners_.notify(*this, "click listener");
}

// With two overlapping presses the count goes 1, 2, 1, 0: press listeners run at the first step,
// release listeners at the last.
void Button::hold() {
    if (++holds_ == 1) pressListeners_.notify(*this, "press listener");
}

void Button::letGo() {
    if (holds_ == 0) return;
    if (--holds_ == 0) releaseListeners_.notify(*this, "release listener");
}

void Button::onSwitchOff() {
    // A switched-off fire button must not leave the guns' triggers held.
    if (holds_ == 0) return;
    // Cuts any number of holds to one so that letGo notifies once: 2 becomes 1, then 0. A later
    // release of those pointers finds zero and makes no click.
    holds_ = 1;
    letGo();
}

bool Button::pointerPressed(int, Vec2) {
    if (!isInteractable()) return false;
    hold();
    return true;
}

void Button::pointerReleased(int, bool over) {
    if (holds_ == 0) return;  // the press was ignored, or the object was switched off meanwhile
    // Release listeners run before the click, and they run even if the button stopped being
    // interactable during the press; click then does nothing.
    letGo();
    if (over) click();
}

void Button::actionPressed() {
    if (!isInteractable()) return;
    hold();
    click();
}

void Button::actionReleased() {
    letGo();
}

// ---- Toggle ----

void Toggle::fields(FieldVisitor& f) {
    controlFields(f);
    f("isOn", isOn_)("checkmark", checkmark)("onChange", onChange);
}

void Toggle::onCreate() {
    UiControl::onCreate();
    showState();
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the bindings run, so one that sets the same state again returns early instead
    // of recursing.
    isOn_ = on;
    showState();
    runControlActions(onChange, *this);
    changeListeners_.notify(*this, "change listener", on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showState();
}

void Toggle::addChangeListener(std::function<void(bool)> listener) {
    changeListeners_.add(std::move(listener));
}

void Toggle::removeAllListeners() {
    changeListeners_.clear();
}

void Toggle::showState() {
    if (SceneObject* mark = checkmark.get()) mark->setSwitchedOn(isOn_);
}

bool Toggle::pointerPressed(int, Vec2) {
    return isInteractable();
}

void Toggle::pointerReleased(int, bool over) {
    if (over && isInteractable()) setIsOn(!isOn_);
}

void Toggle::actionPressed() {
    if (isInteractable()) setIsOn(!isOn_);
}

// ---- ActionBinding ----

void ActionBinding::fields(FieldVisitor& f) {
    controlFields(f);
    f("onAction", onAction);
}

void ActionBinding::actionPressed() {
    if (isInteractable()) runControlActions(onAction, *this);
}

}  // namespace platform
