#pragma once
// What a ray cast reports of each collider it crosses (PhysicsWorld::castRay and the batched
// casts); the query grid writes these too.
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace platform {

class Collider;

/// One collider along a ray.
struct RayHit {
    Handle<Collider> collider;
    Vec2 point{0.0f};    ///< where the ray enters the collider (the origin when it starts inside)
    Vec2 normal{0.0f};   ///< surface normal there (against the ray when it starts inside)
    float fraction = 0;  ///< distance as a fraction of the ray's length
    float distance = 0;  ///< world units from the origin
};

}  // namespace platform
