/*
 * Lists collider settings for a field visitor, shared ones before the shape's own, and reports a
 * rigid body only while a fixture exists.
 */
#include "platform/physics/Collider.h"

namespace platform {

Rigidbody* Collider::attachedRigidbody() const {
    return fixture_ ? attached_ : nullptr;
}

void Collider::collisionFields(FieldVisitor& f) {
    f("isTrigger", isTrigger)("offset", offset, {-100000, 100000});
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
