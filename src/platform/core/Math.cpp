/*
 * Does the vector and rotation arithmetic, taking and giving angles in degrees and working in
 * radians inside. Where a length is to be divided by, it is tested first, and a vanishing one
 * gives the identity, a zero vector or a zero angle. Values bound for asin and acos are clamped,
 * since rounding can carry them just past 1, which would give NaN.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace platform {

namespace {
constexpr float kDegToRad = glm::pi<float>() / 180.0f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

Quat angleAxis(float degrees, Vec3 axis) {
    float length = glm::length(axis);
    if (length <= 0.0f) return identityRotation();
    return glm::angleAxis(degrees * kDegToRad, axis / length);
}

Quat fromToRotation(Vec3 from, Vec3 to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-15f || lt < 1e-15f) return identityRotation();
    Vec3 a = from / lf, b = to / lt;
    float cosine = glm::dot(a, b);
    if (cosine >= 1.0f - 1e-7f) return identityRotation();
    if (cosine <= -1.0f + 1e-7f) {
        // Opposite directions: any axis normal to `a` will do; prefer the view axis for 2D turns.
        Vec3 axis = glm::cross(a, Vec3(0.0f, 0.0f, 1.0f));
        // The first cross product vanishes when `a` lies along z, so x stands in.
        if (glm::length(axis) < 1e-6f) axis = glm::cross(a, Vec3(1.0f, 0.0f, 0.0f));
        if (std::abs(a.z) < 1e-6f) axis = Vec3(0.0f, 0.0f, 1.0f);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    Vec3 axis = glm::cross(a, b);
    // `s` is twice the cosine of half the angle: at 90 degrees it is about 1.414, so w is 0.707,
    // the cosine of 45. The opposite case has returned above, so `s` is not zero.
    float s = std::sqrt((1.0f + cosine) * 2.0f);
    return glm::normalize(Quat(s * 0.5f, axis.x / s, axis.y / s, axis.z / s));
}

Quat slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    // A quaternion and its negative are the same rotation; flipping one picks the shorter arc.
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(glm::slerp(a, b, t));
}

Quat fromEulerDegrees(Vec3 degrees) {
    Quat qx = glm::angleAxis(degrees.x * kDegToRad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(degrees.y * kDegToRad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(degrees.z * kDegToRad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 toEulerDegrees(Quat q) {
    q = normalizedRotation(q);
    // Inverse of qy * qx * qz.
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y, z;
    // With x near 90 degrees up or down, y and z turn about the same axis and cannot be told
    // apart, so the other branch puts the whole turn into y.
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    } else {
        y = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        z = 0.0f;
    }
    auto wrap = [](float radians) {
        // -90 becomes 270. A tiny negative can round up to exactly 360, which the second loop
        // brings to 0.
        float d = radians * kRadToDeg;
        while (d < 0.0f) d += 360.0f;
        while (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return Vec3(wrap(x), wrap(y), wrap(z));
}

Quat normalizedRotation(Quat q) {
    float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (length < 1e-15f) return identityRotation();
    return Quat(q.w / length, q.x / length, q.y / length, q.z / length);
}

Vec2 normalizedOrZero(Vec2 v) {
    float length = glm::length(v);
    return length > 1e-5f ? v / length : Vec2(0.0f);
}

Vec3 normalizedOrZero(Vec3 v) {
    float length = glm::length(v);
    return length > 1e-5f ? v / length : Vec3(0.0f);
}

float angleBetween(Vec2 a, Vec2 b) {
    float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denominator < 1e-15f) return 0.0f;
    float cosine = std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * kRadToDeg;
}

float signedAngle(Vec2 a, Vec2 b) {
    float unsignedAngle = angleBetween(a, b);
    // The cross product's sign gives the side: from (1, 0) to (0, 1) it is 1, so +90; swapped,
    // -90.
    float cross = a.x * b.y - a.y * b.x;
    return cross < 0.0f ? -unsignedAngle : unsignedAngle;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float lerp(float a, float b, float t) {
    // `t` is not clamped: from 0 to 10, 1.5 gives 15.
    return a + (b - a) * t;
}

Vec2 rotate(Vec2 v, float degrees) {
    float r = degrees * kDegToRad;
    float c = std::cos(r), s = std::sin(r);
    return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

}  // namespace platform
