#pragma once
// Whether a query circle meets a placed shape, worked out directly: no GJK and no shared state, so
// the query threads may run it side by side. Box2D's tree walk and the query grid both answer
// circle queries with these, so their answers agree to the bit.
#include <box2d/b2_math.h>
#include <box2d/b2_settings.h>

#include <algorithm>
#include <cmath>

namespace platform {

/// As close as the world's contact test counts as touching, in world units.
inline constexpr float kTouchDistance = 10.0f * b2_epsilon;

/// A convex polygon's corners and outward normals, counter-clockwise, in its body's frame.
struct PolygonSides {
    const b2Vec2* vertices;
    const b2Vec2* normals;
    int count;
};

/// True when the circle at `centre` (world units) meets the polygon placed by `xf`, edges
/// within kTouchDistance counting as met; a centre inside the polygon meets it.
inline bool circleMeetsPolygon(const PolygonSides& polygon, const b2Transform& xf, const b2Vec2& centre,
                               float radius) {
    const b2Vec2 p = b2MulT(xf, centre);
    float separation = -b2_maxFloat;
    for (int i = 0; i < polygon.count; ++i)
        separation = std::max(separation, b2Dot(polygon.normals[i], p - polygon.vertices[i]));
    if (separation <= 0.0f) return true;  // the centre is inside
    if (separation - radius >= kTouchDistance) return false;
    float nearest = b2_maxFloat;  // squared distance to the outline
    for (int i = 0; i < polygon.count; ++i) {
        const b2Vec2 a = polygon.vertices[i], b = polygon.vertices[(i + 1) % polygon.count];
        const b2Vec2 edge = b - a;
        const float t = b2Clamp(b2Dot(p - a, edge) / std::max(b2Dot(edge, edge), b2_epsilon), 0.0f, 1.0f);
        nearest = std::min(nearest, b2DistanceSquared(p, a + t * edge));
    }
    return std::sqrt(nearest) - radius < kTouchDistance;
}

/// True when the circle at `centre` meets a circle shape of `shapeRadius` at `position`.
inline bool circleMeetsCircle(const b2Vec2& position, float shapeRadius, const b2Vec2& centre, float radius) {
    const float gap = b2Distance(centre, position) - shapeRadius - radius;
    return gap < kTouchDistance;
}

}  // namespace platform
