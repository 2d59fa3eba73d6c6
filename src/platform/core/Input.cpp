/*
 * Turns device input into three queues that grow until clearEvents() empties them, while held
 * actions, joystick directions and the last pushed axis outlast that call. Action and joystick
 * calls compare with this kept state, so a repeat queues nothing; pointer calls queue without a
 * check. Screen size and insets may be set in either order, because the insets are fitted only
 * when read.
 */
#include "platform/core/Input.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::span<const std::string_view> enumNames(InputAction) {
    // Listed in the order of InputAction's values; a name too few would still compile and leave an
    // empty one at the end.
    static constexpr std::array<std::string_view, kInputActionCount> kNames{
        "none", "fire", "dash", "pause", "back", "confirm", "pageLeft", "pageRight", "suspend"};
    return kNames;
}

Input::Input() {
    // Room for a frame of busy hands, so that queueing events allocates nothing.
    pointers_.reserve(32);
    actions_.reserve(32);
    pushes_.reserve(8);
}

void Input::setScreenSize(int widthPixels, int heightPixels) {
    screenWidth_ = std::max(widthPixels, 1);
    screenHeight_ = std::max(heightPixels, 1);
}

void Input::setSafeArea(SafeAreaInsets insets) {
    const auto clean = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
    safeArea_ = {clean(insets.left), clean(insets.top), clean(insets.right), clean(insets.bottom)};
}

namespace {
// Cuts a pair of opposite insets so that at least a quarter of `length` stays between them.
void fitInsets(float& low, float& high, float length) {
    const float most = length * 0.75f;
    // For a length of 1000, insets of 600 and 400 exceed 750, so both shrink by 0.75 to 450 and
    // 300. Past this test the sum is above zero, so the division holds.
    if (low + high <= most) return;
    const float keep = most / (low + high);
    low *= keep;
    high *= keep;
}
}  // namespace

SafeAreaInsets Input::safeArea() const {
    SafeAreaInsets fitted = safeArea_;
    fitInsets(fitted.left, fitted.right, static_cast<float>(screenWidth_));
    fitInsets(fitted.top, fitted.bottom, static_cast<float>(screenHeight_));
    return fitted;
}

void Input::pointerDown(int id, Vec2 screenPosition) {
    pointers_.push_back({PointerEvent::Kind::Down, id, screenPosition});
}

void Input::pointerMove(int id, Vec2 screenPosition) {
    pointers_.push_back({PointerEvent::Kind::Move, id, screenPosition});
}

void Input::pointerUp(int id, Vec2 screenPosition) {
    pointers_.push_back({PointerEvent::Kind::Up, id, screenPosition});
}

void Input::actionDown(InputAction action) {
    // `None` has a slot of its own that stays false, so isActionHeld(None) is false.
    auto& held = held_[static_cast<std::size_t>(action)];
    if (action == InputAction::None || held) return;
    held = true;
    actions_.push_back({action, true});
}

void Input::actionUp(InputAction action) {
    auto& held = held_[static_cast<std::size_t>(action)];
    // An up without a matching down queues nothing, so downs and ups of an action alternate.
    if (action == InputAction::None || !held) return;
    held = false;
    actions_.push_back({action, false});
}

bool Input::isActionHeld(InputAction action) const {
    return held_[static_cast<std::size_t>(action)];
}

void Input::setJoystickSource(JoystickSource source, Vec2 direction) {
    // A driver's stray NaN must not poison the ship's heading.
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y)) direction = Vec2(0.0f);
    // Clamped per axis, so (1, 1) stays longer than 1 here; joystickSourceDirection() shortens the
    // sum.
    sources_[static_cast<std::size_t>(source)] = glm::clamp(direction, Vec2(-1.0f), Vec2(1.0f));
    // Queued, so a key tapped faster than a frame still moves the focus.
    const Vec2 push = joystickSourceDirection();
    int axis = -1;  // 0 left, 1 right, 2 up, 3 down; -1 below half way
    if (glm::length(push) >= 0.5f) {
        // An exact diagonal counts as vertical: (0.5, 0.5) gives up.
        if (std::abs(push.x) > std::abs(push.y))
            axis = push.x < 0.0f ? 0 : 1;
        else
            axis = push.y > 0.0f ? 2 : 3;
    }
    // Going straight from right to up is a new push too; dropping below half way stores -1, so the
    // same axis can count again.
    if (axis >= 0 && axis != pushedAxis_) {
        static constexpr Vec2 kAxes[] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
        pushes_.push_back(kAxes[axis]);
    }
    pushedAxis_ = axis;
}

Vec2 Input::joystickSourceDirection() const {
    Vec2 sum(0.0f);
    for (const Vec2& v : sources_) sum += v;
    const float length = glm::length(sum);
    // A zero sum, as from two opposed sources, is returned as it is and never divided.
    return length > 1.0f ? sum / length : sum;
}

void Input::clearEvents() {
    pointers_.clear();
    actions_.clear();
    pushes_.clear();
}

}  // namespace platform
