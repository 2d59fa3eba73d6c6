#pragma once
// Vectors, rotations and the small helpers the game's rules are written in. Single precision
// throughout, like the game's own values; quaternions follow GLM's (w, x, y, z) storage.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

/// The unrotated orientation.
inline Quat identityRotation() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

/// Rotation by `degrees` about `axis` (normalised here). Positive turns are counter-clockwise
/// when looking down the axis, so about (0, 0, 1) they turn counter-clockwise on screen.
Quat angleAxis(float degrees, Vec3 axis);

/// The shortest rotation that turns direction `from` onto direction `to`. A zero vector on either
/// side gives the identity; exactly opposite directions turn half way round an axis normal to `from`.
Quat fromToRotation(Vec3 from, Vec3 to);

/// Spherical interpolation from `a` towards `b` by `t`, clamped to 0..1, along the shorter arc.
Quat slerp(Quat a, Quat b, float t);

/// Rotation from Euler angles in degrees, applied z first, then x, then y.
Quat fromEulerDegrees(Vec3 degrees);

/// Euler angles in degrees (each in 0..360) of a rotation built by fromEulerDegrees.
Vec3 toEulerDegrees(Quat q);

/// Scales `q` to unit length; a zero quaternion becomes the identity.
Quat normalizedRotation(Quat q);

/// The up axis (0, 1, 0) turned by `q`.
inline Vec3 upOf(Quat q) {
    return q * Vec3(0.0f, 1.0f, 0.0f);
}

/// `v` scaled to length 1, or the zero vector when its length is not above 1e-5.
Vec2 normalizedOrZero(Vec2 v);
Vec3 normalizedOrZero(Vec3 v);

/// Unsigned angle in degrees between two 2D vectors; 0 when either is (nearly) zero, that is
/// when sqrt(|a|^2 * |b|^2) is below 1e-15.
float angleBetween(Vec2 a, Vec2 b);

/// Signed angle in degrees from `a` to `b`, counter-clockwise positive.
float signedAngle(Vec2 a, Vec2 b);

float clamp01(float v);
float lerp(float a, float b, float t);
Vec2 rotate(Vec2 v, float degrees);

}  // namespace platform
