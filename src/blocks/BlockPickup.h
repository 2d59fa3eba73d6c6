#pragma once
// What every ship-side block handler does to the block it touched.
#include <string_view>

#include "platform/core/SceneObject.h"

namespace game {

/// Damage that breaks any block (hit points never exceed 100).
inline constexpr int kBreakingDamage = 100;

/// Plays `sound` and deals `block` enough damage to break it; the block's own Health and death
/// handler then remove it. A block without Health only sounds.
void takeBlock(platform::SceneObject& block, std::string_view sound);

}  // namespace game
