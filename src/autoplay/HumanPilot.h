#pragma once
// The autopilot with a person's limits: the same way through the menus and the same tactics in a
// level, but it sees the screen late and a little wrong, and its hands are slow. It is the pilot
// the levels are balanced for; the expert pilot (Autopilot) shows what the game allows at best.
//
// - It acts on what the screen showed a reaction time earlier (kSeesLateSeconds).
// - It moves the stick and presses buttons at most kActionsPerSecond times a second; between
//   those moments its hands stay as they were.
// - It misjudges the direction to every enemy by an error that drifts over time
//   (kAimSpreadDegrees), so it steers and fires a little off.
// - It dodges a shot only once the shot has been in its (late) view for kDodgeAfterSeconds.
// - Off the screen it knows only the edge markers, as the expert does.
//
// Its errors come from its own random source, seeded with the run's seed, so a run is the same
// every time (and the game's own random draws are untouched). docs/balance.md gives the reasons
// for each limit.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "autoplay/Autopilot.h"

namespace app {

class HumanPilot : public Autopilot {
  public:
    /// How late it sees the screen: a person's reaction time, in seconds.
    static constexpr double kSeesLateSeconds = 0.25;
    /// The most times a second it changes the stick and the buttons.
    static constexpr double kActionsPerSecond = 15.0;
    /// The spread (standard deviation) of its error in judging where an enemy lies, in degrees.
    static constexpr float kAimSpreadDegrees = 8.0f;
    /// How much of its aim error is left from one moment of action to the next (the rest is
    /// drawn anew): the error wanders over about half a second rather than jittering.
    static constexpr float kAimErrorKept = 0.87f;
    /// How long a shot must have been in its view before it dodges it, in seconds.
    static constexpr double kDodgeAfterSeconds = 0.25;

    explicit HumanPilot(std::uint32_t seed);

    void beforeFrame(platform::Engine& engine) override;

    /// Its aim error now, in degrees (for tests and traces).
    float aimErrorDegrees() const { return aimError_; }

  protected:
    void perceive(platform::Engine& engine) override;
    void moveStick(platform::Input& input, platform::Vec2 stick) override;
    void setFire(platform::Input& input, bool held) override;
    void pressDash(platform::Input& input) override;

  private:
    /// What the screen showed at one moment, with the moment each shot first appeared.
    struct Moment {
        double at = 0.0;
        World world;
        std::vector<double> shotSince;
    };

    /// The moments each shot now on the screen first appeared, matched to the last picture, into
    /// `since`.
    void trackShots(double now, std::vector<double>& since) const;
    const Moment& newestMoment() const { return moments_[momentCount_ - 1]; }
    /// Forgets the oldest moment; its storage serves a later one.
    void dropOldestMoment();
    /// One moment of action: the hands take what the pilot wants now.
    void act(platform::Input& input);
    /// A draw from a normal distribution of spread 1.
    float gaussian();
    std::uint64_t nextRandom();

    std::uint64_t random_;
    // The moments kept, oldest first: the first momentCount_ of moments_. The ones after those
    // are spare, their lists' storage kept for the next moments, so that remembering the screen
    // makes no heap call in play.
    std::vector<Moment> moments_;
    std::size_t momentCount_ = 0;
    World late_;  // what it acts on, worked out in storage of its own
    double now_ = 0.0;
    double nextActionAt_ = 0.0;
    float aimError_ = 0.0f;
    platform::Vec2 wantStick_{0.0f};
    bool wantFire_ = false;
    bool wantDash_ = false;
};

}  // namespace app
