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

/// True when `object` is `inside` or lies below it.
bool lies(const SceneObject& object, const SceneObject& inside) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o == &inside) return true;
    return false;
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
    SceneObject* area = nullptr;
    if (platform::Joystick* stick = joystick.get()) {
        stick->floating = choices.floatingStick;
        stick->deadZone = choices.deadZone();
        stick->radius *= choices.size();
        area = &stick->object();
        if (choices.leftHanded) mirror(*area);
        // The stick's area keeps its size; its base (the ring and its knob) grows and fades.
        if (SceneObject* ring = stick->base.get(); ring && ring != area) thumbs.push_back(ring);
    }
    for (SceneObject* thumb : thumbs) {
        if (choices.leftHanded && !(area && lies(*thumb, *area))) mirror(*thumb);
        if (choices.size() != 1.0f) grow(*thumb, choices.size());
        if (choices.opacity() != 1.0f) fade(*thumb, choices.opacity());
    }
}

}  // namespace game
