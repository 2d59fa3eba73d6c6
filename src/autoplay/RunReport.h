#pragma once
// What happened in a level, measured from outside the game for the balance report: won, lost or
// still going, when the ship was released and when the level ended, score, coins, hit points left,
// the wave reached and what killed the ship. This side may read the game's state (the pilot may
// not); it changes nothing.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {
class Engine;
}

namespace app {

struct LevelResult {
    enum class Outcome { Running, Won, Lost };
    std::string scene;
    Outcome outcome = Outcome::Running;
    double releasedAt = -1.0;  ///< seconds of play when the ship was released; -1: not yet
    double endedAt = -1.0;     ///< seconds of play when the level was won or lost
    int score = 0;
    int coins = 0;  ///< coins collected in the level
    int hp = 0;
    int wave = 0;  ///< waves started
    int waves = 0;
    std::string cause;    ///< "shot", "explosive" or "ram" for a lost level
    int earlyDamage = 0;  ///< hit points lost in the first kEarlySeconds after the release

    /// Seconds from release to the end (or to now, while running).
    double playSeconds(double now) const;
};

/// Made only for a run that asks for the report (--report): it looks at the scene after every frame.
class RunReport {
  public:
    /// Call after each frame. Makes no heap allocation once its buffers have grown.
    void afterFrame(platform::Engine& engine);

    const LevelResult& result() const { return result_; }
    bool inLevel() const { return inLevel_; }
    bool ended() const { return result_.outcome != LevelResult::Outcome::Running; }
    /// Seconds of play since the level ended.
    double secondsSinceEnd(const platform::Engine& engine) const;
    /// One line of JSON with the result, `seed` and `ship` added.
    std::string line(const platform::Engine& engine, unsigned seed, int ship) const;

  private:
    LevelResult result_;
    bool inLevel_ = false;
    int lastHp_ = -1;
    std::vector<platform::Vec2> explosives_;       // where explosive blocks stood after the last frame
    std::vector<platform::Vec2> spareExplosives_;  // the buffer this frame fills
};

}  // namespace app
