/*
 * Counts levels by probing names upward from Level1, so Level1, Level2 and Level4 give 2.
 */
#include "shared/Levels.h"

namespace game {

std::string levelSceneName(int number) {
    return "Level" + std::to_string(number);
}

int levelCount(const platform::SceneList& scenes) {
    int count = 0;
    while (scenes.indexOf(levelSceneName(count + 1))) ++count;
    return count;
}

}  // namespace game
