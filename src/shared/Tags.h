#pragma once
// The tags the game's code looks for on objects: the handlers test them, the scene files give them,
// and the content check refuses any other (the game registers this list with it).
#include <array>
#include <string_view>

namespace game::tags {

inline constexpr std::string_view kCoin = "coin";
inline constexpr std::string_view kDebrisBlock = "debrisBlock";
inline constexpr std::string_view kBoomBlock = "boomBlock";
inline constexpr std::string_view kFirePowerBlock = "firePowerBlock";
inline constexpr std::string_view kHeartBlock = "heartBlock";
inline constexpr std::string_view kSpeedBlock = "speedBlock";
/// The follow camera that the speed power-up widens.
inline constexpr std::string_view kFollowCamera = "vCam";

inline constexpr std::array<std::string_view, 7> kAll{
    kCoin, kDebrisBlock, kBoomBlock, kFirePowerBlock, kHeartBlock, kSpeedBlock, kFollowCamera};

}  // namespace game::tags
