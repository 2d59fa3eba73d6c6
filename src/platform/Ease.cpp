/*
 * Turns linear progress into eased progress: applyEase clamps the time and picks a formula, or
 * passes it to a keyed, piecewise-linear curve. Without a curve or keys the progress stays linear.
 */
#include "platform/Ease.h"

#include <algorithm>
#include <cmath>

namespace platform {

float EaseCurve::evaluate(float t) const {
    if (keys.empty()) return t;
    const Vec2* below = nullptr;
    const Vec2* above = nullptr;
    for (const Vec2& k : keys) {
        if (k.x <= t && (!below || k.x >= below->x)) below = &k;
        if (k.x >= t && (!above || k.x < above->x)) above = &k;
    }
    if (!below) return above->y;
    // Keys sharing a time make a step, where the last one listed wins; leaving here also avoids a
    // division by zero.
    if (!above || above->x <= below->x) return below->y;
    return below->y + (above->y - below->y) * (t - below->x) / (above->x - below->x);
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
            if (t < 0.5f) return 4.0f * t * t * t;
            // The halves meet at t = 0.5: the first tends to 4 * 0.125 = 0.5, and here u = -1
            // gives 0.5.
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
