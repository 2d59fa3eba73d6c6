#pragma once
// The field of the field benchmark (support/FieldScenario.h) as a plain program on Box2D would
// build it: blocks as static bodies, enemies as kinematic bodies placed every step, shots as
// dynamic bodies with a velocity (so that Box2D makes their contacts), a contact listener. What
// each enemy asks (its detection circle, then its probe rays from where it moved to) is the
// `Queries` of each program (RawBox2dBench.cpp, RawBox2dFanBench.cpp).
#include <box2d/box2d.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

#include "support/FieldScenario.h"

namespace raw_field {

inline b2Vec2 toB2(field::Point p) {
    return {p.x, p.y};
}

inline b2PolygonShape square(float size) {
    b2PolygonShape shape;
    shape.SetAsBox(size * 0.5f, size * 0.5f);
    return shape;
}

/// The layer a fixture was made on (its user data).
inline std::uint32_t layerBitOf(b2Fixture& fixture) {
    return 1u << fixture.GetUserData().pointer;
}

struct Contacts final : b2ContactListener {
    std::vector<std::pair<b2Fixture*, b2Fixture*>> begun;
    void BeginContact(b2Contact* contact) override {
        begun.emplace_back(contact->GetFixtureA(), contact->GetFixtureB());
    }
};

/// `Queries` has detect(world, enemy index, centre) and castFan(world, origin, heading).
template <class Queries>
class RawField {
  public:
    explicit RawField(const field::Case& c) : layout_(field::layoutOf(c)), half_(c.halfField()) {
        world_.SetContactListener(&contacts_);
        contacts_.begun.reserve(1024);
        for (field::Point p : layout_.blocks)
            add(b2_staticBody, p, square(field::kBlockSize), field::kBlockLayer);
        for (const field::Orbit& orbit : layout_.enemies)
            enemies_.push_back(
                add(b2_kinematicBody, orbit.at(0), square(field::kEnemySize), field::kEnemyLayer));
        b2CircleShape shot;
        shot.m_radius = field::kShotRadius;
        for (const field::Shot& s : layout_.shots) {
            b2Body* body = add(b2_dynamicBody, s.start, shot, field::kShotLayer);
            body->SetLinearVelocity(toB2(s.velocity));
            shots_.push_back(body);
        }
        for (int i = 0; i < field::kWarmUpSteps; ++i) step();
    }

    void step() {
        const float t = static_cast<float>(steps_++) * field::kStep;
        for (std::size_t i = 0; i < enemies_.size(); ++i) {
            const field::Orbit& orbit = layout_.enemies[i];
            queries_.detect(world_, i, enemies_[i]->GetPosition());
            const field::Point at = orbit.at(t), heading = orbit.heading(t);
            enemies_[i]->SetTransform(toB2(at), std::atan2(-heading.x, heading.y));
            queries_.castFan(world_, at, heading);
        }
        for (b2Body* shot : shots_) {
            const b2Vec2 p = shot->GetPosition();
            const float x = field::wrapped(p.x, half_), y = field::wrapped(p.y, half_);
            if (x != p.x || y != p.y) shot->SetTransform({x, y}, 0.0f);
        }
        world_.Step(field::kStep, 8, 3);
        benchmark::DoNotOptimize(contacts_.begun.size());
        contacts_.begun.clear();
    }

  private:
    b2Body* add(b2BodyType type, field::Point at, const b2Shape& shape, int layer) {
        b2BodyDef def;
        def.type = type;
        def.position = toB2(at);
        b2Body* body = world_.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.isSensor = true;
        fixture.userData.pointer = static_cast<uintptr_t>(layer);
        body->CreateFixture(&fixture);
        return body;
    }

    field::Layout layout_;
    float half_;  // the field's half side, where shots wrap round
    b2World world_{b2Vec2(0.0f, 0.0f)};
    Contacts contacts_;
    Queries queries_;
    std::vector<b2Body*> enemies_, shots_;
    int steps_ = 0;
};

/// One benchmark per case, named "Field/<case>/<side>".
template <class Queries>
void registerAll(const char* side) {
    for (const field::Case& c : field::kCases)
        benchmark::RegisterBenchmark((std::string("Field/") + c.name + "/" + side).c_str(),
                                     [](benchmark::State& state, const field::Case& c) {
                                         RawField<Queries> world(c);
                                         for (auto _ : state) world.step();
                                     },
                                     c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

}  // namespace raw_field
