#pragma once
// The number of levels the game has, for everything that counts them (the progress records, the
// save inspector, the tools). The shipped scene list holds "Level1" up to this many (a test checks).
namespace game {

inline constexpr int kLevelCount = 5;

}  // namespace game
