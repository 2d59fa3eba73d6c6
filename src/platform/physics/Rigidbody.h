#pragma once
// A 2D rigid body: the object (and the colliders on it and its children) move as one body of the
// scene's physics world. Dynamic bodies are simulated and write their motion back to the object
// after each physics step; kinematic bodies move only by their velocity and by the game placing
// the object. Placing the object directly always wins: the body is moved to it before the step.
#include <array>
#include <span>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

class b2Body;

namespace platform {

enum class BodyType { Dynamic, Kinematic };

/// Scene-file names of the body types, in value order.
std::span<const std::string_view> enumNames(BodyType);

class Rigidbody final : public Component {
  public:
    QUORVANE_COMPONENT(Rigidbody)
    Rigidbody() { takeNoFrameHooks(); }

    BodyType bodyType = BodyType::Dynamic;
    /// Multiplies the world's gravity for this body (the world has none by default).
    float gravityScale = 1.0f;
    /// Linear damping per second; angular damping below.
    float drag = 0.0f;
    float angularDrag = 0.05f;
    /// Mass in world units; the body's colliders set only its shape and centre.
    float mass = 1.0f;
    /// When true collisions never turn the body.
    bool fixedRotation = false;

    void fields(FieldVisitor& f) override;

    /// Linear velocity in world units per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 velocity);
    /// Angular velocity in degrees per second, counter-clockwise positive.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    /// Joins and leaves the scene's physics world (the world keeps these hooks, in Physics.cpp).
    void onSwitchOn() override;
    void onSwitchOff() override;

  private:
    friend class PhysicsWorld;
    b2Body* body_ = nullptr;
    Vec2 velocity_{0.0f};  // kept while the body is not in the world yet
    float angularVelocity_ = 0.0f;
    Vec2 syncedPosition_{0.0f};  // where body and object last agreed
    float syncedAngle_ = 0.0f;   // radians
    float appliedMass_ = -1.0f;
};

}  // namespace platform
