/*
 * Takes the blast radius from the Boom on the same object once at scene start and sizes the ring
 * from it, then decides each frame whether the ring shows and how bright it is.
 */
#include "blocks/BlastReach.h"

#include <cmath>
#include <numbers>

#include "blocks/Boom.h"
#include "shared/Health.h"
#include "shared/PlayerShip.h"

namespace game {

void BlastReach::fields(platform::FieldVisitor& f) {
    f("ring", ring)("showWithin", showWithin, {0, 1000})("pulseSeconds", pulseSeconds, {0.05, 60});
}

void BlastReach::onSceneStart() {
    if (const Boom* boom = object().findComponent<Boom>()) blastRadius_ = boom->blastRadius;
    if (!ring) return;
    ringAlpha_ = ring->color.a;
    const platform::Vec3 scale = ring->object().worldScale();
    // The size is divided by the scale that will multiply it: radius 3 at scale 2 gives 3, drawn 6
    // wide.
    if (scale.x != 0.0f && scale.y != 0.0f)
        ring->size = platform::Vec2(2.0f * blastRadius_ / scale.x, 2.0f * blastRadius_ / scale.y);
    ring->setEnabled(false);
}

void BlastReach::onFrame(float dt) {
    if (!ring) return;
    const Health* health = object().findComponent<Health>();
    const bool goneOff = health && health->aliveStatus() == Health::State::Dead;
    const platform::SceneObject* ship = PlayerShip::current.get();
    bool near = ship && ship->isActiveInScene() && !goneOff;
    if (near) {
        const platform::Vec3 apart = ship->position() - object().position();
        near = std::hypot(apart.x, apart.y) <= blastRadius_ + showWithin;
    }
    ring->setEnabled(near);
    if (!near) {
        clock_ = 0.0f;
        return;
    }
    clock_ = std::fmod(clock_ + dt, pulseSeconds);
    const float breath = 0.5f + 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * clock_ / pulseSeconds);
    // breath runs from 0 to 1, so the alpha swings between 45% and 100% of the one saved at scene
    // start.
    ring->color.a = ringAlpha_ * (0.45f + 0.55f * breath);
}

}  // namespace game
