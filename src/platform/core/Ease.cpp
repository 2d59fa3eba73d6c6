/*
 * Maps a tween's progress to its eased fraction, by formula or from a curve's keys.
 */
#include "platform/core/Ease.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Piecewise.h"

namespace platform {

float EaseCurve::evaluate(float t) const {
    // `t` is passed twice: as the place to evaluate and as the result when there are no keys.
    return piecewiseLinear(
        keys, t, t, [](const Vec2& k) { return k.x; }, [](const Vec2& k) { return k.y; });
}

float applyEase(Ease ease, float t, const EaseCurve* curve) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutCubic: {
            float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            // Both halves meet at 0.5: 4 * 0.125 is 0.5, and the second formula has u = -1 there,
            // giving -0.5 + 1.
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        case Ease::OutCircular: {
            float u = t - 1.0f;
            return std::sqrt(std::max(0.0f, 1.0f - u * u));
        }
        case Ease::Curve:
            return curve ? curve->evaluate(t) : t;
    }
    return t;
}

}  // namespace platform
