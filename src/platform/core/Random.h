#pragma once
// The one random source of the game. Seeded for tests and for reproducible headless runs.
#include <cstdint>

namespace platform {

class Random {
  public:
    static void seed(std::uint32_t seed);
    /// A whole number in [min, max): max is excluded. Returns min when max <= min.
    static int range(int min, int max);
    /// A float in [min, max]: both ends can be drawn.
    static float range(float min, float max);
};

}  // namespace platform
