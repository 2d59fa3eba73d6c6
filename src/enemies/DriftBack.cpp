/*
 * Outside the radius, each physics step slerps the ship's rotation so that its local up, the axis
 * EnemyAI flies along, swings towards the origin.
 */
#include "enemies/DriftBack.h"

#include "enemies/EnemyAI.h"

namespace game {

void DriftBack::fields(platform::FieldVisitor& f) {
    f("fieldRadius", fieldRadius, {0, 1000})("turnRate", turnRate, {0, 100});
}

void DriftBack::onPhysicsStep(float dt) {
    // A dead ship has lost its steering and stays where it fell.
    if (!object().findComponent<EnemyAI>()) return;
    const platform::Vec3 position = object().position();
    const platform::Vec2 home(-position.x, -position.y);
    // With a radius of 0 or more, this return also keeps a zero vector from normalize below.
    if (glm::length(home) <= fieldRadius) return;
    const platform::Quat back = platform::fromToRotation(platform::Vec3(0.0f, 1.0f, 0.0f),
                                                         platform::Vec3(glm::normalize(home), 0.0f));
    object().setRotation(platform::slerp(object().rotation(), back, platform::clamp01(dt * turnRate)));
}

}  // namespace game
