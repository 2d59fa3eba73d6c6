#pragma once
// 2D colliders: a box or a circle that follows its object's transform. A collider sits on the body
// of the nearest rigid body on its object or above it; without one it follows its own object as a
// body placed by the transform. Only enabled colliders on active objects are in the world.
#include <cstdint>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

class b2Body;
class b2Fixture;

namespace platform {

class Rigidbody;

class Collider : public Component {
  public:
    /// Name used when a scene field asks for any collider.
    static constexpr std::string_view kTypeName = "Collider";

    /// A trigger reports contacts and never pushes anything.
    bool isTrigger = false;
    /// Centre of the shape relative to the object, in the object's own (scaled) frame.
    Vec2 offset{0.0f};

    /// The rigid body this collider moves with, or nullptr when it follows its own object.
    Rigidbody* attachedRigidbody() const;

    /// Joins and leaves the scene's physics world (the world keeps these hooks, in Physics.cpp).
    void onSwitchOn() override;
    void onSwitchOff() override;

  protected:
    enum class Shape { Box, Circle };
    explicit Collider(Shape shape) : shape_(shape) { takeNoFrameHooks(); }
    void collisionFields(FieldVisitor& f);

  private:
    friend class PhysicsWorld;

    /// The box's size, or the circle's radius and 0.
    Vec2 shapeSize() const;

    // Everything the world needs to tell whether the fixture must be rebuilt.
    struct ShapeKey {
        float a = 0, b = 0, x = 0, y = 0, angle = 0;
        friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
    };

    Shape shape_;
    std::uint32_t id_ = 0;  // unique per collider, in the order they entered the world
    int slot_ = -1;         // index in the world's collider list while registered
    b2Fixture* fixture_ = nullptr;
    b2Body* ownBody_ = nullptr;  // when no rigid body carries it
    Rigidbody* attached_ = nullptr;
    ShapeKey key_;
    Vec2 syncedPosition_{0.0f};
    float syncedAngle_ = 0.0f;
    // What the last sync read of a collider on a top-level object with no rigid body, so that
    // the next can tell at a glance that nothing changed.
    struct Seen {
        Vec3 position{0.0f}, scale{1.0f};
        Quat rotation = identityRotation();
        Vec2 offset{0.0f}, size{0.0f};
        bool trigger = false;
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    Seen seen_;
    std::uint64_t builtAfterStep_ = 0;  // the world's step count when the fixture was last built
    bool still_ = false;                // on a static body of its own, as the last sync left it
    bool joinsAtStep_ = false;          // switched on during a step's updates: no fixture until it steps
};

class BoxCollider final : public Collider {
  public:
    QUORVANE_COMPONENT(BoxCollider)
    BoxCollider() : Collider(Shape::Box) {}

    /// Full width and height, before the object's scale.
    Vec2 size{1.0f, 1.0f};

    void fields(FieldVisitor& f) override;
};

class CircleCollider final : public Collider {
  public:
    QUORVANE_COMPONENT(CircleCollider)
    CircleCollider() : Collider(Shape::Circle) {}

    /// Radius before the object's scale (the larger of its x and y scale applies).
    float radius = 0.5f;

    void fields(FieldVisitor& f) override;
};

inline Vec2 Collider::shapeSize() const {
    if (shape_ == Shape::Box) return static_cast<const BoxCollider*>(this)->size;
    return {static_cast<const CircleCollider*>(this)->radius, 0.0f};
}

}  // namespace platform
