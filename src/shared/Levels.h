#pragma once
// The game's levels are the scenes "Level1", "Level2"... of the scene list, numbered from 1 with
// no gap: the scene list is the one place that says how many there are.
#include <string>

#include "platform/core/SceneList.h"

namespace game {

/// The scene of level `number` (from 1): "Level" + number.
std::string levelSceneName(int number);

/// How many levels the scene list holds: the highest N such that "Level1" to "LevelN" are all in it.
int levelCount(const platform::SceneList& scenes);

}  // namespace game
