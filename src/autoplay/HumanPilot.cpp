#include "autoplay/HumanPilot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/core/Engine.h"

namespace app {

using platform::Vec2;

namespace {

constexpr double kEpsilon = 1e-6;
// How fast shots are seen to fly, units per second, for following one from picture to picture.
constexpr float kShotSpeed = 40.0f;
// The ship never moves this far between two pictures: when it seems to, the picture is a new one
// (another scene, or the level loaded again) and what was seen before it is forgotten.
constexpr float kJump = 8.0f;
// How far apart the two pictures are from which it judges how its ship moves and turns.
constexpr double kJudgeMotionSeconds = 0.1;

Vec2 turned(Vec2 v, float cosine, float sine) {
    return {v.x * cosine - v.y * sine, v.x * sine + v.y * cosine};
}

}  // namespace

HumanPilot::HumanPilot(std::uint32_t seed) : random_(0x9E3779B97F4A7C15ull ^ seed) {
    flanks_ = false;  // it reads an enemy's nose too late to slip out of its line of fire
    aimError_ = kAimSpreadDegrees * gaussian();
    late_.makeRoom();
    moments_.reserve(64);  // a reaction time and a little more, at up to 180 frames a second
}

void HumanPilot::beforeFrame(platform::Engine& engine) {
    now_ = engine.time().realTime;
    Autopilot::beforeFrame(engine);
    if (now_ + kEpsilon >= nextActionAt_) {
        act(engine.input());
        nextActionAt_ = now_ + 1.0 / kActionsPerSecond;
    }
}

void HumanPilot::perceive(platform::Engine&) {
    if (!world_.hasShip) {
        momentCount_ = 0;
        return;
    }
    if (momentCount_ > 0 && glm::distance(newestMoment().world.ship.position, world_.ship.position) > kJump)
        momentCount_ = 0;
    if (momentCount_ == moments_.size()) {
        moments_.emplace_back();
        moments_.back().world.makeRoom();
        moments_.back().shotSince.reserve(world_.shots.capacity());
    }
    Moment& moment = moments_[momentCount_];
    moment.at = now_;
    trackShots(now_, moment.shotSince);
    moment.world = world_;
    ++momentCount_;

    // The newest picture that is at least a reaction time old, and the oldest one kept, a little
    // before it, to judge how things moved; the ones before those are done with.
    const double seenAt = now_ - kSeesLateSeconds + kEpsilon;
    while (momentCount_ > 2 && moments_[1].at <= seenAt - kJudgeMotionSeconds) dropOldestMoment();
    std::size_t lateIndex = 0;
    while (lateIndex + 1 < momentCount_ && moments_[lateIndex + 1].at <= seenAt) ++lateIndex;
    const Moment& late = moments_[lateIndex];
    if (late.at > seenAt) {
        world_.clear();  // nothing on the screen long enough to act on yet
        return;
    }
    World& seen = late_;
    seen = late.world;

    // What it saw is a reaction time old: it reckons where things are now by carrying on the
    // motion it saw, its own ship's turn included (a person leads what moves, and knows their
    // ship is still turning).
    const Moment& before = moments_.front();
    const auto ahead = static_cast<float>(now_ - late.at);
    if (late.at - before.at > kJudgeMotionSeconds * 0.5) {
        const auto span = static_cast<float>(late.at - before.at);
        const Seen& was = before.world.ship;
        seen.ship.position += (late.world.ship.position - was.position) * (ahead / span);
        const Vec2 h = late.world.ship.heading;
        const float turn = std::atan2(was.heading.x * h.y - was.heading.y * h.x, glm::dot(was.heading, h));
        seen.ship.heading = turned(h, std::cos(turn * ahead / span), std::sin(turn * ahead / span));
    }
    for (std::size_t i = 0; i < seen.enemies.size() && i < seen.enemyVelocity.size(); ++i)
        seen.enemies[i].position += seen.enemyVelocity[i] * ahead;

    // Only shots it has watched for a while are dodged: the others it has not made out yet.
    seen.shots.clear();
    for (std::size_t i = 0; i < late.world.shots.size(); ++i)
        if (late.at - late.shotSince[i] + kEpsilon >= kDodgeAfterSeconds)
            seen.shots.push_back(late.world.shots[i]);

    // Where the enemies lie, judged a little wrong: turned about the ship by the aim error.
    const float radians = aimError_ * 3.14159265f / 180.0f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    for (std::size_t i = 0; i < seen.enemies.size(); ++i) {
        Seen& enemy = seen.enemies[i];
        enemy.position = seen.ship.position + turned(enemy.position - seen.ship.position, cosine, sine);
        if (i < seen.enemyVelocity.size())
            seen.enemyVelocity[i] = turned(seen.enemyVelocity[i], cosine, sine);
    }
    world_ = seen;
}

void HumanPilot::dropOldestMoment() {
    // Moved to the end of those kept and left there as a spare: swaps, no copies of the lists.
    std::rotate(moments_.begin(), moments_.begin() + 1,
                moments_.begin() + static_cast<std::ptrdiff_t>(momentCount_));
    --momentCount_;
}

void HumanPilot::trackShots(double now, std::vector<double>& since) const {
    since.assign(world_.shots.size(), now);
    if (momentCount_ == 0) return;
    const Moment& last = newestMoment();
    const float reach = kShotSpeed * static_cast<float>(now - last.at) + 1.0f;
    for (std::size_t i = 0; i < world_.shots.size(); ++i) {
        const Seen& shot = world_.shots[i];
        float best = reach;
        for (std::size_t j = 0; j < last.world.shots.size(); ++j) {
            const Seen& before = last.world.shots[j];
            if (glm::dot(before.heading, shot.heading) < 0.99f) continue;
            const Vec2 moved = shot.position - before.position;
            const float along = glm::dot(moved, before.heading);
            const float aside = glm::length(moved - before.heading * along);
            if (along < -0.2f || along > reach || aside > 0.35f) continue;
            if (std::abs(along - (reach - 1.0f)) < best) {
                best = std::abs(along - (reach - 1.0f));
                since[i] = last.shotSince[j];
            }
        }
    }
}

void HumanPilot::moveStick(platform::Input&, Vec2 stick) {
    wantStick_ = stick;
}

void HumanPilot::setFire(platform::Input&, bool held) {
    wantFire_ = held;
}

void HumanPilot::pressDash(platform::Input&) {
    wantDash_ = true;
}

void HumanPilot::act(platform::Input& input) {
    Autopilot::moveStick(input, wantStick_);
    Autopilot::setFire(input, wantFire_);
    if (wantDash_) {
        Autopilot::pressDash(input);
        wantDash_ = false;
    }
    aimError_ = kAimErrorKept * aimError_ +
                std::sqrt(1.0f - kAimErrorKept * kAimErrorKept) * kAimSpreadDegrees * gaussian();
}

float HumanPilot::gaussian() {
    // Box and Muller's pair from two uniform draws in (0, 1]; the second of the pair is unused.
    const double u = (static_cast<double>(nextRandom() >> 11) + 1.0) / 9007199254740992.0;
    const double v = static_cast<double>(nextRandom() >> 11) / 9007199254740992.0;
    return static_cast<float>(std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.141592653589793 * v));
}

std::uint64_t HumanPilot::nextRandom() {
    // splitmix64: small, fast and the same on every machine.
    std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace app
