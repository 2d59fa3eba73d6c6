/*
 * Hands colliders to the scene's physics world when switched on and takes them back when switched
 * off; the world builds the fixtures.
 */
#include "platform/Collider.h"

#include "platform/Physics.h"
#include "platform/Scene.h"

namespace platform {

Rigidbody* Collider::attachedRigidbody() const {
    // Null until a sync has built the fixture.
    return fixture_ ? attached_ : nullptr;
}

void Collider::onSwitchOn() {
    scene().physics().addCollider(*this);
}

void Collider::onSwitchOff() {
    scene().physics().removeCollider(*this);
}

void Collider::collisionFields(FieldVisitor& f) {
    f("isTrigger", isTrigger)("offset", offset);
}

void BoxCollider::fields(FieldVisitor& f) {
    collisionFields(f);
    f("size", size, {0, 1000});
}

void CircleCollider::fields(FieldVisitor& f) {
    collisionFields(f);
    f("radius", radius, {0, 1000});
}

}  // namespace platform
