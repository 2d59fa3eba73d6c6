#pragma once
// Ease curves for tweens: a named curve or one given as data.
#include <vector>

#include "platform/core/Math.h"

namespace platform {

enum class Ease { Linear, OutCubic, InOutCubic, OutCircular, Curve };

/// A curve given as data: keys (t, value) with t in 0..1, in any order, joined by straight lines.
/// Outside its keys the curve holds the first or last value; with no keys it is linear.
struct EaseCurve {
    std::vector<Vec2> keys;
    float evaluate(float t) const;
    friend bool operator==(const EaseCurve&, const EaseCurve&) = default;
};

/// The eased fraction for `t` in 0..1 (clamped). `curve` is read only for Ease::Curve.
float applyEase(Ease ease, float t, const EaseCurve* curve = nullptr);

}  // namespace platform
