#pragma once
// Where waves spawn their ships and the block field places its blocks: a random whole-number point
// of the square around the world origin that keeps a central square free.

#include "platform/core/Math.h"

namespace game {

/// x from -range up to range - 1; when x lies strictly inside (-threshold, threshold), a fair coin
/// sends y to threshold..range - 1 or to -range..-threshold - 1, else y is drawn like x. The draws
/// come in the order x, coin (only inside the band), y.
platform::Vec2 drawFieldPosition(int threshold, int range);

}  // namespace game
