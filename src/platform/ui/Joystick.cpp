/*
 * Turns a held pointer, or the key and gamepad sources while none holds it, into one direction.
 * Every change goes through setDirection(), which also places the knob. `pointerId_` decides who
 * steers: a press claims it, moves and releases of other pointers are ignored, and a release or
 * switching off frees it and sends a floated base home.
 */
#include "platform/ui/Joystick.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiRect.h"

namespace platform {

void Joystick::fields(FieldVisitor& f) {
    controlFields(f);
    f("radius", radius, {0, 4000})("followsSources", followsSources)("handle", handle);
    f("base", base)("floating", floating)("deadZone", deadZone, {0, 0.9});
}

const UiRect* Joystick::baseRect() const {
    if (const SceneObject* ring = base.get())
        if (const UiRect* r = ring->findComponent<UiRect>()) return r;
    return object().findComponent<UiRect>();
}

// Never returns 0, because pointerMoved() divides by it. With `radius` unset, a 200 by 120 base
// gives 60; a missing or empty rectangle gives 1.
float Joystick::effectiveRadius() const {
    if (radius > 0.0f) return radius;
    const UiRect* area = baseRect();
    const float half = area ? 0.5f * std::min(area->width(), area->height()) : 0.0f;
    return half > 0.0f ? half : 1.0f;
}

void Joystick::setDirection(Vec2 direction) {
    const float length = glm::length(direction);
    // Only longer vectors are shortened: (3, 4) has length 5 and becomes (0.6, 0.8), while (0.3,
    // 0) stays as it is.
    direction_ = length > 1.0f ? direction / length : direction;
    if (SceneObject* knob = handle.get())
        if (UiRect* knobRect = knob->findComponent<UiRect>())
            knobRect->offset = direction_ * effectiveRadius();
}

void Joystick::moveBaseTo(Vec2 canvasPosition) {
    SceneObject* ring = base.get();
    UiRect* ringRect = ring ? ring->findComponent<UiRect>() : nullptr;
    const UiRect* area = object().findComponent<UiRect>();
    if (!ringRect || !area || ring == &object()) return;
    const Rect bounds = area->rect();
    const Rect now = ringRect->rect();
    // The base's centre may go wherever the whole base stays inside the area.
    const Vec2 half = now.size * 0.5f;
    const Vec2 low = bounds.min + half, high = bounds.max() - half;
    // In an area 400 wide, a base 100 wide may have its centre from 50 to 350, so a press at 380
    // puts it at 350. On an axis where the base is larger than the area, low exceeds high, which
    // std::clamp does not allow, so the base is centred there.
    const Vec2 target(low.x <= high.x ? std::clamp(canvasPosition.x, low.x, high.x) : bounds.center().x,
                      low.y <= high.y ? std::clamp(canvasPosition.y, low.y, high.y) : bounds.center().y);
    // Only the first move records the home offset; a further move before sendBaseHome() must not
    // overwrite it with a floated position.
    if (!baseMoved_) baseHome_ = ringRect->offset;
    baseMoved_ = true;
    ringRect->offset += target - now.center();
}

void Joystick::sendBaseHome() {
    if (!baseMoved_) return;
    baseMoved_ = false;
    if (SceneObject* ring = base.get())
        if (UiRect* ringRect = ring->findComponent<UiRect>()) ringRect->offset = baseHome_;
}

bool Joystick::pointerPressed(int pointerId, Vec2 canvasPosition) {
    if (isHeld() || !isInteractable()) return false;  // one finger steers; a second one is ignored
    const UiRect* ring = baseRect();
    if (floating && base)
        moveBaseTo(canvasPosition);
    else if (ring && ring != object().findComponent<UiRect>() && !ring->drawnRect().contains(canvasPosition))
        return false;  // a fixed joystick answers on its base only
    // Claimed before the call below, which ignores pointers other than the holder.
    pointerId_ = pointerId;
    pointerMoved(pointerId, canvasPosition);
    return true;
}

void Joystick::pointerMoved(int pointerId, Vec2 canvasPosition) {
    if (pointerId != pointerId_) return;
    const UiRect* area = baseRect();
    const Vec2 centre = area ? area->rect().center() : canvasPosition;
    Vec2 pull = (canvasPosition - centre) / effectiveRadius();
    const float length = glm::length(pull);
    const float dead = std::clamp(deadZone, 0.0f, 0.9f);
    // This also catches length 0, so the division below is safe. With a radius of 100 and a dead
    // zone of 0.2, a pointer 60 away pulls 0.6 and gives (0.6 - 0.2) / 0.8 = 0.5.
    if (length <= dead)
        pull = Vec2(0.0f);
    else if (dead > 0.0f)
        pull *= std::min((length - dead) / (1.0f - dead), 1.0f) / length;
    setDirection(pull);
}

void Joystick::pointerReleased(int pointerId, bool) {
    if (pointerId != pointerId_) return;
    pointerId_ = -1;
    sendBaseHome();
    setDirection(Vec2(0.0f));
}

void Joystick::readSources(Vec2 sourceDirection) {
    if (isHeld()) return;
    setDirection(followsSources && isInteractable() ? sourceDirection : Vec2(0.0f));
}

void Joystick::onSwitchOn() {
    scene().system<platform::UiSystem>().addStickReader(*this);
}

void Joystick::onSwitchOff() {
    scene().system<platform::UiSystem>().removeStickReader(*this);
    pointerId_ = -1;
    sendBaseHome();
    setDirection(Vec2(0.0f));
}

}  // namespace platform
