/*
 * Blends colours and evaluates gradients. A gradient is read as four separate ramps, one per
 * component, with red, green and blue sharing the colour keys' times.
 */
#include "platform/core/Color.h"

#include <algorithm>

#include "platform/core/Piecewise.h"

namespace platform {

// A `t` outside 0..1 extrapolates: from 0 to 1 at 1.5 gives 1.5.
Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Gradient::evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    auto colorTime = [](const GradientColorKey& k) { return k.time; };
    // The 1.0 passed to each ramp is its value when the list has no keys.
    float r =
        piecewiseLinear(colorKeys, t, 1.0f, colorTime, [](const GradientColorKey& k) { return k.color.r; });
    float g =
        piecewiseLinear(colorKeys, t, 1.0f, colorTime, [](const GradientColorKey& k) { return k.color.g; });
    float b =
        piecewiseLinear(colorKeys, t, 1.0f, colorTime, [](const GradientColorKey& k) { return k.color.b; });
    float a = piecewiseLinear(
        alphaKeys, t, 1.0f, [](const GradientAlphaKey& k) { return k.time; },
        [](const GradientAlphaKey& k) { return k.alpha; });
    return {r, g, b, a};
}

}  // namespace platform
