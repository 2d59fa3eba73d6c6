/*
 * Passes the fire button's presses and releases on to a list of guns, which fire later on their
 * own physics steps. The press is dropped while this component is disabled, but the release is
 * not. Guns that no longer exist are skipped.
 */
#include "ship/ShootEvent.h"

#include "platform/ui/UiControls.h"

namespace game {

using platform::Handle;

void ShootEvent::fields(platform::FieldVisitor& f) {
    f("shootInstances", shootInstances);
}

void ShootEvent::onSceneStart() {
    auto* button = object().findComponent<platform::Button>();
    if (!button) return;
    // The listeners capture a handle instead of `this`, so a call after this component is gone
    // does nothing.
    Handle<ShootEvent> self(this);
    button->addPressListener([self] {
        if (self && self->isEnabledInScene()) self->OnFirePressed();
    });
    // A release always goes through, so that no trigger stays held after the button lets go.
    button->addReleaseListener([self] {
        if (self) self->OnFireReleased();
    });
}

void ShootEvent::SetShootInstances(std::vector<Handle<Shoot>> instances) {
    shootInstances = std::move(instances);
}

void ShootEvent::OnFirePressed() {
    for (const Handle<Shoot>& gun : shootInstances)
        if (Shoot* shoot = gun.get()) shoot->FireDown();
}

void ShootEvent::OnFireReleased() {
    for (const Handle<Shoot>& gun : shootInstances)
        if (Shoot* shoot = gun.get()) shoot->FireUp();
}

}  // namespace game
