/*
 * Gives a body's velocities one interface whether or not it has joined the physics world: while
 * `body_` is null the getters answer from the stored values, afterwards from Box2D. The setters
 * write both places.
 */
#include "platform/physics/Rigidbody.h"

#include <box2d/box2d.h>

namespace platform {

std::span<const std::string_view> enumNames(BodyType) {
    static constexpr std::array<std::string_view, 2> names{"dynamic", "kinematic"};
    return names;
}

void Rigidbody::fields(FieldVisitor& f) {
    f("bodyType", bodyType)("gravityScale", gravityScale, {-100, 100})("drag", drag, {0, 1000})(
        "angularDrag", angularDrag, {0, 1000});
    f("mass", mass, {0, 1000000})("fixedRotation", fixedRotation);
}

Vec2 Rigidbody::velocity() const {
    if (!body_) return velocity_;
    const b2Vec2& v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody::setVelocity(Vec2 velocity) {
    velocity_ = velocity;
    if (body_) body_->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody::angularVelocity() const {
    return body_ ? glm::degrees(body_->GetAngularVelocity()) : angularVelocity_;
}

// Degrees outside, radians inside Box2D: 180 here reaches the body as about 3.14, and
// angularVelocity() converts back.
void Rigidbody::setAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(glm::radians(degreesPerSecond));
}

}  // namespace platform
