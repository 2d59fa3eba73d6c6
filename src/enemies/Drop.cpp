/*
 * Walks the drop list in order and, for each copy, draws an offset, creates the copy at the ship's
 * position and starts its slide; makeDropsAhead walks the same list with the same counts, so the
 * two loops must change together.
 */
#include "enemies/Drop.h"

#include "platform/core/Random.h"
#include "platform/core/Scene.h"

namespace game {

using platform::Vec3;

void DropAble::fields(platform::FieldVisitor& f) {
    f("obj", obj)("times", times, {0, 50});
}

void Drop::fields(platform::FieldVisitor& f) {
    f("dropAbles", dropAbles, platform::ListLength{16})("tweenTime", tweenTime, {0, 60})(
        "maxDistance", maxDistance, {0, 100});
}

void Drop::DropStuff() {
    for (const DropAble& entry : dropAbles) {
        if (!entry.obj) continue;
        for (int i = 0; i < entry.times; ++i) dropOne(*entry.obj);
    }
}

void Drop::makeDropsAhead() {
    for (const DropAble& entry : dropAbles)
        if (entry.obj) scene().makeCopiesAhead(*entry.obj, entry.times);
}

void Drop::dropOne(const platform::Template& drop) {
    // Both offsets start at 0: drops always land up and to the right of the ship.
    const float x = platform::Random::range(0.0f, maxDistance);
    // Separate statements fix the order of the draws, x before y, which function arguments would
    // not.
    const float y = platform::Random::range(0.0f, maxDistance);
    randomVector = {x, y};
    platform::SceneObject& copy = scene().copyOf(drop, object().position(), platform::identityRotation());
    scene().tweens().move(copy, copy.position() + Vec3(randomVector, 0.0f), tweenTime);
}

}  // namespace game
