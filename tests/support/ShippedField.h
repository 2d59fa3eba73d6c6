#pragma once
// A field of the shipped game for tests and benchmarks about it: rocks, enemy ships and the
// player's ship copied from the shipped templates (content/templates) into a ShippedContent
// scene, with the level's projectile pool and a camera that sees the whole field, so that a
// content change shows in what they measure. The player's ship does not fly by itself; it is
// given hit points enough to outlive any fight it is put in.
#include <vector>

#include "platform/core/Fields.h"
#include "support/ShippedContent.h"
#include "support/TestGame.h"

namespace testing_support {

struct ShippedFieldSize {
    int enemies = 100;
    int rocks = 900;
    /// Enemies start spread over [-spread, spread] on both axes; rocks lie on a grid over the field.
    float spread = 60.0f;
};

class ShippedField {
  public:
    ShippedField(TestGame& game, const ShippedFieldSize& size);

    std::vector<platform::ObjectRef> enemies;  ///< named "enemy<i>": Drifters and Gunships in turn
    std::vector<platform::ObjectRef> rocks;    ///< named "rock<i>"
    platform::ObjectRef player;

  private:
    ShippedContent content_;
};

}  // namespace testing_support
