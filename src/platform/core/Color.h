#pragma once
// Colours and colour ramps. Components are floats in 0..1, alpha last.
#include <vector>

namespace platform {

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    friend bool operator==(const Color&, const Color&) = default;
};

/// Component-wise interpolation; `t` is not clamped.
Color lerp(const Color& a, const Color& b, float t);

struct GradientColorKey {
    Color color;  ///< only r, g and b are read when the gradient is evaluated
    float time = 0.0f;
    friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
    friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

/// A colour ramp over 0..1: colour keys give red, green and blue, alpha keys give alpha; each list
/// is kept in the order it was given and evaluated as a piecewise-linear ramp between its keys.
struct Gradient {
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;

    /// The colour at `t` (clamped to 0..1). No colour keys give white; no alpha keys give alpha 1.
    Color evaluate(float t) const;

    friend bool operator==(const Gradient&, const Gradient&) = default;
};

}  // namespace platform
