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
}

float Joystick::effectiveRadius() const {
    if (radius > 0.0f) return radius;
    const UiRect* area = object().findComponent<UiRect>();
    const float half = area ? 0.5f * std::min(area->width(), area->height()) : 0.0f;
    return half > 0.0f ? half : 1.0f;
}

void Joystick::setDirection(Vec2 direction) {
    const float length = glm::length(direction);
    direction_ = length > 1.0f ? direction / length : direction;
    if (SceneObject* knob = handle.get())
        if (UiRect* knobRect = knob->findComponent<UiRect>())
            knobRect->offset = direction_ * effectiveRadius();
}

bool Joystick::pointerPressed(int pointerId, Vec2 canvasPosition) {
    if (isHeld() || !isInteractable()) return false;  // one finger steers; a second one is ignored
    pointerId_ = pointerId;
    pointerMoved(pointerId, canvasPosition);
    return true;
}

void Joystick::pointerMoved(int pointerId, Vec2 canvasPosition) {
    if (pointerId != pointerId_) return;
    const UiRect* area = object().findComponent<UiRect>();
    const Vec2 centre = area ? area->rect().center() : canvasPosition;
    setDirection((canvasPosition - centre) / effectiveRadius());
}

void Joystick::pointerReleased(int pointerId, bool) {
    if (pointerId != pointerId_) return;
    pointerId_ = -1;
    setDirection(Vec2(0.0f));
}

void Joystick::readSources(Vec2 sourceDirection) {
    if (isHeld()) return;
    setDirection(followsSources && isInteractable() ? sourceDirection : Vec2(0.0f));
}

void Joystick::onSwitchOn() {
    scene().system<platform::UiSystem>().addJoystick(*this);
}

void Joystick::onSwitchOff() {
    scene().system<platform::UiSystem>().removeJoystick(*this);
    pointerId_ = -1;
    setDirection(Vec2(0.0f));
}

}  // namespace platform
