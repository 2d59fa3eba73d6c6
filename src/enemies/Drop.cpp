#include "enemies/Drop.h"

#include "platform/Random.h"
#include "platform/Scene.h"

namespace game {

using platform::Vec3;

void DropAble::fields(platform::FieldVisitor& f) {
    f("obj", obj)("times", times);
}

void Drop::fields(platform::FieldVisitor& f) {
    f("dropAbles", dropAbles)("tweenTime", tweenTime)("maxDistance", maxDistance);
}

void Drop::DropStuff() {
    for (const DropAble& entry : dropAbles) {
        if (!entry.obj) continue;
        for (int i = 0; i < entry.times; ++i) dropOne(*entry.obj);
    }
}

void Drop::dropOne(const platform::Template& drop) {
    // Both offsets start at 0: drops always land up and to the right of the ship.
    const float x = platform::Random::range(0.0f, maxDistance);
    const float y = platform::Random::range(0.0f, maxDistance);
    randomVector = {x, y};
    platform::SceneObject& copy = scene().copyOf(drop, object().position(), platform::identityRotation());
    scene().tweens().move(copy, copy.position() + Vec3(randomVector, 0.0f), tweenTime);
}

}  // namespace game
