#pragma once
// Process-wide state of the game (progress records, the projectile pool, the music flag...) has
// one reset point, so that each test starts from a fresh process state without a new process.
#include <functional>

namespace platform {

class StaticState {
  public:
    /// Registers `reset`, run by resetAll. Call from the translation unit that owns the state.
    static void addReset(std::function<void()> reset);
    /// Puts every registered piece of static state back to its value at process start.
    static void resetAll();
};

}  // namespace platform
