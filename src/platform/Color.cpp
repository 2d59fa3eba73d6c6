/*
 * Blends colours and evaluates gradients, looking up each of the four channels separately through
 * ramp. A gradient without colour keys gives white, and one without alpha keys is opaque.
 */
#include "platform/Color.h"

#include <algorithm>

namespace platform {

Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace {

// Piecewise-linear lookup over keys sorted or not: take the nearest keys below and above t.
template <class Key, class Value, class Get>
Value ramp(const std::vector<Key>& keys, float t, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    const Key* below = nullptr;
    const Key* above = nullptr;
    for (const Key& k : keys) {
        // With equal times the last key listed wins below and the first wins above, so two keys at
        // 0.5 make a step: just before it the first counts, from 0.5 on the second.
        if (k.time <= t && (!below || k.time >= below->time)) below = &k;
        if (k.time >= t && (!above || k.time < above->time)) above = &k;
    }
    if (!below) return get(*above);
    if (!above) return get(*below);
    if (above->time <= below->time) return get(*below);
    // Keys at 0.2 and 0.6 with t = 0.3 give f = 0.25.
    float f = (t - below->time) / (above->time - below->time);
    return get(*below) + (get(*above) - get(*below)) * f;
}

}  // namespace

Color Gradient::evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    float r = ramp(colorKeys, t, 1.0f, [](const GradientColorKey& k) { return k.color.r; });
    float g = ramp(colorKeys, t, 1.0f, [](const GradientColorKey& k) { return k.color.g; });
    float b = ramp(colorKeys, t, 1.0f, [](const GradientColorKey& k) { return k.color.b; });
    float a = ramp(alphaKeys, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {r, g, b, a};
}

}  // namespace platform
