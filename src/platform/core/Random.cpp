#include "platform/core/Random.h"

#include <random>

#include "platform/core/StaticState.h"

namespace platform {

namespace {
// Our own mapping from raw draws to ranges, so that a seed gives the same game on every library.
std::mt19937& generator() {
    static std::mt19937 engine(20261222u);
    return engine;
}
const bool registered = (StaticState::addReset([] { generator().seed(20261222u); }), true);
}  // namespace

void Random::seed(std::uint32_t seed) {
    generator().seed(seed);
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Multiply-shift maps a 32-bit draw onto the span without a modulo's bias for small spans.
    std::uint64_t draw = (static_cast<std::uint64_t>(generator()()) * span) >> 32;
    return static_cast<int>(min + static_cast<std::int64_t>(draw));
}

float Random::range(float min, float max) {
    float unit = static_cast<float>(generator()()) / 4294967295.0f;  // 0 and 1 both reachable
    if (unit > 1.0f) unit = 1.0f;
    return min + (max - min) * unit;
}

}  // namespace platform
