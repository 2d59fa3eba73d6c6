/*
 * Turns a field case into a running scene in which each ship questions the physics world on every
 * step. buildEngineField places the blocks, ships and shots, then runs the warm-up, so callers get
 * ships already in flight. In a physics step a ship first takes the answer for its detection
 * circle, then moves along its orbit and asks again from the new place, while the shots move and
 * wrap on their own. Trigger contacts feed each ship's count and hash.
 */
#include "support/EngineField.h"

#include <cmath>
#include <string>

using namespace platform;

namespace testing_support {

namespace {

Vec2 vec(field::Point p) {
    return {p.x, p.y};
}

struct FieldShot final : Component {
    QUORVANE_COMPONENT(FieldShot)
    Vec2 velocity{0.0f};
    float half = field::kHalfField;
    void onPhysicsStep(float dt) override {
        const Vec3 p = object().position() + Vec3(velocity * dt, 0.0f);
        // A shot past the edge comes back by as much as it overshot: with half at 90, 90.5 becomes
        // -89.5. Each axis wraps separately, so leaving through a corner works too.
        object().setPosition(Vec3(field::wrapped(p.x, half), field::wrapped(p.y, half), 0.0f));
    }
};

}  // namespace

void FieldShip::onCreate() {
    for (auto& hits : probes) hits.reserve(32);
}

void FieldShip::onPhysicsStep(float) {
    PhysicsWorld& physics = scene().system<platform::PhysicsWorld>();
    SceneObject& ship = object();
    // Comes before the move because askAhead, at the end of the previous step, asked about this
    // same position; moving first would ask about another circle.
    found = physics.findInCircle(detection_, Vec2(ship.position()), field::kDetectionRadius, everything_,
                                 nearest);
    const float t = static_cast<float>(steps_++) * field::kStep;
    const Vec2 at = vec(orbit.at(t));
    const field::Point heading = orbit.heading(t);
    ship.setPosition(Vec3(at, 0.0f));
    // This angle turns +Y onto the heading: (0, 1) gives 0 degrees and (1, 0) gives -90.
    ship.setRotation(angleAxis(glm::degrees(std::atan2(-heading.x, heading.y)), Vec3(0, 0, 1)));
    const LayerMask mask{(1u << field::kBlockLayer) | (1u << field::kEnemyLayer)};
    for (int i = 0; i < field::kProbes; ++i)
        physics.castRayInBatch(at, vec(field::probeDirection(heading, i)), field::kProbeLength, mask,
                               probes[static_cast<std::size_t>(i)]);
    physics.askAhead(detection_, at, field::kDetectionRadius, everything_, field::kDetectionSlots);
}

void FieldShip::onTriggerContact(Collider* other) {
    ++contacts;
    // The order of names changes the result, since each byte is mixed in before the multiply. A
    // null collider is hashed as "-".
    for (char c : other ? other->object().name : std::string_view("-"))
        contactHash = (contactHash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}

std::vector<FieldShip*> buildEngineField(TestGame& game, const field::Case& c, bool queryGrid) {
    const field::Layout layout = field::layoutOf(c);
    std::vector<FieldShip*> ships;
    game.build([&](Scene& s) {
        s.system<platform::PhysicsWorld>().setQueryGrid(queryGrid);
        auto place = [&s](std::string name, field::Point at, int layer) -> SceneObject& {
            SceneObject& o = s.createObject(std::move(name));
            o.localPosition = Vec3(vec(at), 0.0f);
            o.setLayer(layer);
            return o;
        };
        for (std::size_t i = 0; i < layout.blocks.size(); ++i) {
            auto& box = place("block" + std::to_string(i), layout.blocks[i], field::kBlockLayer)
                            .addComponent<BoxCollider>();
            box.size = Vec2(field::kBlockSize);
            box.isTrigger = true;
        }
        for (std::size_t i = 0; i < layout.enemies.size(); ++i) {
            SceneObject& ship =
                place("ship" + std::to_string(i), layout.enemies[i].at(0), field::kEnemyLayer);
            auto& box = ship.addComponent<BoxCollider>();
            box.size = Vec2(field::kEnemySize);
            box.isTrigger = true;
            FieldShip& flyer = ship.addComponent<FieldShip>();
            flyer.orbit = layout.enemies[i];
            ships.push_back(&flyer);
        }
        for (std::size_t i = 0; i < layout.shots.size(); ++i) {
            SceneObject& o = place("shot" + std::to_string(i), layout.shots[i].start, field::kShotLayer);
            auto& circle = o.addComponent<CircleCollider>();
            circle.radius = field::kShotRadius;
            circle.isTrigger = true;
            auto& shot = o.addComponent<FieldShot>();
            shot.velocity = vec(layout.shots[i].velocity);
            shot.half = c.halfField();
        }
    });
    // Contacts heard in these steps stay in each ship's count and hash, so take differences when
    // only later steps matter.
    game.physicsSteps(field::kWarmUpSteps);
    return ships;
}

}  // namespace testing_support
