/*
 * Draws x first and restricts y only where x alone would not clear the central square.
 */
#include "shared/FieldPosition.h"

#include "platform/core/Random.h"

namespace game {

platform::Vec2 drawFieldPosition(int threshold, int range) {
    using platform::Random;
    const int x = Random::range(-range, range);
    int y = 0;
    // With threshold 5 and range 20, x = 3 puts y in 5..19 or -20..-6, while x = 5 allows -20..19.
    if (-threshold < x && x < threshold)
        y = Random::range(0, 2) == 1 ? Random::range(threshold, range) : Random::range(-range, -threshold);
    else
        y = Random::range(-range, range);
    return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace game
