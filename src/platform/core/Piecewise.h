#pragma once
// A piecewise-linear lookup over keys given in any order: the value at `t` joins the nearest key
// at or below `t` and the nearest at or above it; outside the keys it holds the end value.
#include <vector>

namespace platform {

template <class Key, class TimeOf, class ValueOf>
float piecewiseLinear(const std::vector<Key>& keys, float t, float whenEmpty, TimeOf timeOf,
                      ValueOf valueOf) {
    if (keys.empty()) return whenEmpty;
    const Key* below = nullptr;
    const Key* above = nullptr;
    for (const Key& k : keys) {
        if (timeOf(k) <= t && (!below || timeOf(k) >= timeOf(*below))) below = &k;
        if (timeOf(k) >= t && (!above || timeOf(k) < timeOf(*above))) above = &k;
    }
    if (!below) return valueOf(*above);
    if (!above || timeOf(*above) <= timeOf(*below)) return valueOf(*below);
    const float f = (t - timeOf(*below)) / (timeOf(*above) - timeOf(*below));
    return valueOf(*below) + (valueOf(*above) - valueOf(*below)) * f;
}

}  // namespace platform
