/*
 * While can_move is set, each physics step writes the body's velocity along the ship's heading and
 * then turns the ship towards the last stored stick direction. StartMovement opens both movement
 * and dashing. Dash and BoostSpeed only change flags and speeds, which Move picks up on its next
 * step; a sequence ends the dash and later allows another.
 */
#include "ship/PlayerMovement.h"

#include <algorithm>

#include "services/AudioManager.h"
#include "services/Vibration.h"

namespace game {

using platform::Vec2;
using platform::Vec3;

namespace {
// Below this squared length a joystick direction counts as zero and leaves the heading alone.
constexpr float kZeroDirectionSquared = 1e-5f * 1e-5f;
}  // namespace

void PlayerMovement::fields(platform::FieldVisitor& f) {
    f("ship", ship)("smoke", smoke)("max_move_speed", max_move_speed, {0, 10000})("min_move_speed",
                                                                                  min_move_speed, {0, 10000});
    f("speedBoostAmount", speedBoostAmount, {0, 10000})("rot_speed", rot_speed, {0, 1000})(
        "dash_speed", dash_speed, {0, 100000});
    f("dash_cooldown", dash_cooldown, {0, 60})("dash_time", dash_time, {0, 60});
}

void PlayerMovement::onSceneStart() {
    player_rb = object().findComponent<platform::Rigidbody>();
    speedBoost = false;
    if (smoke) smoke->stop();
}

void PlayerMovement::onPhysicsStep(float dt) {
    if (!can_move) return;
    // Moving comes first, so a turn made in this step affects the velocity from the next one.
    Move(dt);
    Rotate(dt);
}

void PlayerMovement::Move(float dt) {
    const Vec3 heading = ship->up();
    const Vec2 up(heading.x, heading.y);
    Vec2 velocity;
    // A dash takes precedence over a boost, and both ignore how far the stick is pushed.
    if (is_dashing_) {
        // Speeds are scaled by the step length: dash_speed 500 with a 0.02 s step gives a velocity
        // of 10.
        velocity = up * dt * dash_speed;
    } else if (speedBoost) {
        velocity = up * max_move_speed * dt;
    } else {
        const float deflection = std::min(glm::length(joystickDirection()), 1.0f);
        // With a minimum of 200 and a maximum of 600, a half-pushed stick gives 400; a released
        // one still gives 200.
        const float speed = min_move_speed + (max_move_speed - min_move_speed) * deflection;
        velocity = up * speed * dt;
    }
    player_rb->setVelocity(velocity);
}

void PlayerMovement::Rotate(float dt) {
    // The turn aims at the direction stored on the previous step; a new one counts from the next.
    const platform::Quat target = platform::fromToRotation(Vec3(0.0f, 1.0f, 0.0f), Vec3(last_dir, 0.0f));
    // The clamp prevents overshoot: 0.02 s at rot_speed 5 covers a tenth of the remaining turn,
    // and products above 1 land on the target.
    ship->setRotation(platform::slerp(ship->rotation(), target, platform::clamp01(dt * rot_speed)));
    const Vec2 direction = joystickDirection();
    if (glm::dot(direction, direction) >= kZeroDirectionSquared) last_dir = direction;
}

Vec2 PlayerMovement::joystickDirection() const {
    const platform::Joystick* stick = joystick.get();
    return stick ? stick->direction() : Vec2(0.0f);
}

void PlayerMovement::StartMovement() {
    if (smoke) smoke->play();
    can_move = true;
    can_dash = true;
}

void PlayerMovement::Dash() {
    if (!can_dash) return;
    is_dashing_ = true;
    // Cleared at once, so further calls are ignored until the sequence allows them again.
    can_dash = false;
    playSound("dash");
    vibrate(engine(), Buzz::Dash);
    startSequence(ReInitializeDash());
}

platform::Sequence PlayerMovement::ReInitializeDash() {
    co_await platform::wait(dash_time);
    is_dashing_ = false;
    co_await platform::wait(dash_cooldown);
    // The cooldown starts when the dash ends, so 0.2 s of dash and 1 s of cooldown block the next
    // one for 1.2 s. It stays blocked if movement is off by then.
    if (can_move) can_dash = true;
}

void PlayerMovement::BoostSpeed() {
    speedBoost = true;
    // The speeds themselves are changed, so each call needs one matching UnBoostSpeed with the
    // same speedBoostAmount; otherwise the ship keeps a wrong speed.
    max_move_speed += speedBoostAmount;
    dash_speed += speedBoostAmount;
}

void PlayerMovement::UnBoostSpeed() {
    speedBoost = false;
    max_move_speed -= speedBoostAmount;
    dash_speed -= speedBoostAmount;
}

}  // namespace game
