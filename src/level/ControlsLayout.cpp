#include "level/ControlsLayout.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"
#include "save/ControlsManager.h"

namespace game {

using platform::SceneObject;
using platform::UiRect;

namespace {

/// Turns a subtree into its mirror image across the vertical middle of each parent.
void mirror(SceneObject& object) {
    if (UiRect* r = object.findComponent<UiRect>()) {
        const float low = r->anchorMin.x;
        r->anchorMin.x = 1.0f - r->anchorMax.x;
        r->anchorMax.x = 1.0f - low;
        r->pivot.x = 1.0f - r->pivot.x;
        r->offset.x = -r->offset.x;
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) mirror(object.child(i));
}

/// Grows a subtree by `factor` about its anchor: sizes, positions and text.
void grow(SceneObject& object, float factor) {
    if (UiRect* r = object.findComponent<UiRect>()) {
        r->size *= factor;
        r->offset *= factor;
    }
    if (auto* label = object.findComponent<platform::Text>())
        label->fontSize =
            std::max(1, static_cast<int>(std::lround(static_cast<float>(label->fontSize) * factor)));
    for (std::size_t i = 0; i < object.childCount(); ++i) grow(object.child(i), factor);
}

/// Draws a subtree's images and text `factor` as strongly.
void fade(SceneObject& object, float factor) {
    if (auto* image = object.findComponent<platform::Image>()) image->color.a *= factor;
    if (auto* label = object.findComponent<platform::Text>()) label->color.a *= factor;
    for (std::size_t i = 0; i < object.childCount(); ++i) fade(object.child(i), factor);
}

}  // namespace

void ControlsLayout::fields(platform::FieldVisitor& f) {
    f("joystick", joystick)("buttons", buttons);
}

void ControlsLayout::onCreate() {
    const ControlChoices& choices = ControlsManager::choices();
    std::vector<SceneObject*> thumbs;
    for (const auto& button : buttons)
        if (button) thumbs.push_back(button.get());
    if (platform::Joystick* stick = joystick.get()) {
        stick->floating = choices.floatingStick;
        stick->deadZone = choices.deadZone();
        stick->radius *= choices.size();
        if (choices.leftHanded) mirror(stick->object());
        // The stick's area stays as it is; its base (the ring and its knob) grows and fades.
        if (SceneObject* ring = stick->base.get(); ring && ring != &stick->object()) thumbs.push_back(ring);
    }
    for (SceneObject* thumb : thumbs) {
        if (choices.leftHanded && thumb != (joystick ? joystick->base.get() : nullptr)) mirror(*thumb);
        if (choices.size() != 1.0f) grow(*thumb, choices.size());
        if (choices.opacity() != 1.0f) fade(*thumb, choices.opacity());
    }
}

}  // namespace game
