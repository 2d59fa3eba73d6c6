// The yardstick of the field benchmark: the same work as the engine's side (FieldScenario.h) as a
// plain program on Box2D would write it. Blocks are static bodies, enemies kinematic bodies placed
// every step, shots dynamic bodies with a velocity (so that Box2D makes their contacts); the probe
// rays collect every hit and sort them, the detection circle tests each candidate of the tree's box
// query exactly and sorts them all to keep the nearest slots. One benchmark per case, named
// "Field/<case>/raw", run beside the engine's "Field/<case>/engine".
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <vector>

#include "FieldScenario.h"

namespace {

using field::Point;

b2Vec2 toB2(Point p) {
    return {p.x, p.y};
}

struct Contacts final : b2ContactListener {
    std::vector<std::pair<b2Fixture*, b2Fixture*>> begun;
    void BeginContact(b2Contact* contact) override {
        begun.emplace_back(contact->GetFixtureA(), contact->GetFixtureB());
    }
};

struct RayHits final : b2RayCastCallback {
    struct Hit {
        b2Fixture* fixture;
        b2Vec2 point, normal;
        float fraction;
    };
    std::vector<Hit> hits;
    std::uint32_t mask = 0;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        if (!(mask & (1u << fixture->GetUserData().pointer))) return -1.0f;
        hits.push_back({fixture, point, normal, fraction});
        return 1.0f;
    }
};

struct Overlaps final : b2QueryCallback {
    b2CircleShape circle;
    b2Transform at;
    std::vector<std::pair<float, b2Fixture*>> found;
    bool ReportFixture(b2Fixture* fixture) override {
        if (b2TestOverlap(&circle, 0, fixture->GetShape(), 0, at, fixture->GetBody()->GetTransform()))
            found.emplace_back(b2DistanceSquared(at.p, fixture->GetBody()->GetPosition()), fixture);
        return true;
    }
};

class RawField {
  public:
    explicit RawField(const field::Case& c) : layout_(field::layoutOf(c)) {
        world_.SetContactListener(&contacts_);
        for (Point p : layout_.blocks) add(b2_staticBody, p, box(field::kBlockSize), field::kBlockLayer);
        for (const field::Orbit& orbit : layout_.enemies)
            enemies_.push_back(
                add(b2_kinematicBody, orbit.at(0), box(field::kEnemySize), field::kEnemyLayer));
        b2CircleShape shot;
        shot.m_radius = field::kShotRadius;
        for (const field::Shot& s : layout_.shots) {
            b2Body* body = add(b2_dynamicBody, s.start, shot, field::kShotLayer);
            body->SetLinearVelocity(toB2(s.velocity));
            shots_.push_back(body);
        }
        overlaps_.circle.m_radius = field::kDetectionRadius;
        rays_.mask = (1u << field::kBlockLayer) | (1u << field::kEnemyLayer);
        for (int i = 0; i < field::kWarmUpSteps; ++i) step();
    }

    void step() {
        const float t = static_cast<float>(steps_++) * field::kStep;
        for (std::size_t i = 0; i < enemies_.size(); ++i) {
            const field::Orbit& orbit = layout_.enemies[i];
            detect(enemies_[i]->GetPosition());
            const Point at = orbit.at(t), heading = orbit.heading(t);
            enemies_[i]->SetTransform(toB2(at), std::atan2(-heading.x, heading.y));
            for (int probe = 0; probe < field::kProbes; ++probe) {
                const Point d = field::probeDirection(heading, probe);
                castRay(toB2(at), toB2({at.x + d.x * field::kProbeLength, at.y + d.y * field::kProbeLength}));
            }
        }
        for (b2Body* shot : shots_) {
            const b2Vec2 p = shot->GetPosition();
            const float x = field::wrapped(p.x), y = field::wrapped(p.y);
            if (x != p.x || y != p.y) shot->SetTransform({x, y}, 0.0f);
        }
        world_.Step(field::kStep, 8, 3);
        benchmark::DoNotOptimize(contacts_.begun.size());
        contacts_.begun.clear();
    }

  private:
    static b2PolygonShape box(float size) {
        b2PolygonShape shape;
        shape.SetAsBox(size * 0.5f, size * 0.5f);
        return shape;
    }

    b2Body* add(b2BodyType type, Point at, const b2Shape& shape, int layer) {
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

    void castRay(b2Vec2 from, b2Vec2 to) {
        rays_.hits.clear();
        world_.RayCast(&rays_, from, to);
        std::sort(rays_.hits.begin(), rays_.hits.end(),
                  [](const RayHits::Hit& a, const RayHits::Hit& b) { return a.fraction < b.fraction; });
        benchmark::DoNotOptimize(rays_.hits.data());
    }

    void detect(b2Vec2 centre) {
        overlaps_.found.clear();
        overlaps_.at.Set(centre, 0.0f);
        const b2Vec2 reach(field::kDetectionRadius, field::kDetectionRadius);
        world_.QueryAABB(&overlaps_, {centre - reach, centre + reach});
        std::sort(overlaps_.found.begin(), overlaps_.found.end());
        found_ = std::min<std::size_t>(overlaps_.found.size(), field::kDetectionSlots);
        benchmark::DoNotOptimize(found_);
    }

    field::Layout layout_;
    b2World world_{b2Vec2(0.0f, 0.0f)};
    Contacts contacts_;
    RayHits rays_;
    Overlaps overlaps_;
    std::vector<b2Body*> enemies_, shots_;
    std::size_t found_ = 0;
    int steps_ = 0;
};

void rawField(benchmark::State& state, const field::Case& c) {
    RawField world(c);
    for (auto _ : state) world.step();
}

[[maybe_unused]] const bool registered = [] {
    for (const field::Case& c : field::kCases)
        benchmark::RegisterBenchmark((std::string("Field/") + c.name + "/raw").c_str(), rawField, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

}  // namespace
