// The engine's side of the field benchmark (FieldScenario.h): the same field as scene objects with
// colliders, the enemies' probes and detection circles asked through the engine's queries, the
// shots moved by their transforms. Named "Field/<case>/engine", beside the plain Box2D program's
// "Field/<case>/raw"; the run ends with a table of the ratios. Reports heap allocations per step
// ("allocs"), which stay at 0.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "FieldScenario.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::allocationCount;
using testing_support::TestGame;

namespace {

Vec2 vec(field::Point p) {
    return {p.x, p.y};
}

struct Orbiter final : Component {
    QUORVANE_COMPONENT(Orbiter)
    field::Orbit orbit;
    int steps = 0;
    std::array<std::vector<RayHit>, field::kProbes> probes;
    std::array<Handle<Collider>, field::kDetectionSlots> nearest;
    CircleQuery detection;
    QueryFilter everything;

    void onCreate() override {
        for (auto& hits : probes) hits.reserve(32);
    }

    void onPhysicsStep(float) override {
        PhysicsWorld& physics = scene().system<platform::PhysicsWorld>();
        SceneObject& ship = object();
        benchmark::DoNotOptimize(physics.findInCircle(detection, Vec2(ship.position()),
                                                      field::kDetectionRadius, everything, nearest));
        const float t = static_cast<float>(steps++) * field::kStep;
        const Vec2 at = vec(orbit.at(t));
        const field::Point heading = orbit.heading(t);
        ship.setPosition(Vec3(at, 0.0f));
        ship.setRotation(angleAxis(glm::degrees(std::atan2(-heading.x, heading.y)), Vec3(0, 0, 1)));
        const LayerMask mask{(1u << field::kBlockLayer) | (1u << field::kEnemyLayer)};
        for (int i = 0; i < field::kProbes; ++i)
            physics.castRayInBatch(at, vec(field::probeDirection(heading, i)), field::kProbeLength, mask,
                                   probes[static_cast<std::size_t>(i)]);
        physics.askAhead(detection, at, field::kDetectionRadius, everything, field::kDetectionSlots);
    }
};

struct Flyer final : Component {
    QUORVANE_COMPONENT(Flyer)
    Vec2 velocity{0.0f};
    void onPhysicsStep(float dt) override {
        const Vec3 p = object().position() + Vec3(velocity * dt, 0.0f);
        object().setPosition(Vec3(field::wrapped(p.x), field::wrapped(p.y), 0.0f));
    }
};

void buildField(TestGame& game, const field::Case& c) {
    const field::Layout layout = field::layoutOf(c);
    game.build([&layout](Scene& s) {
        auto place = [&s](field::Point at, int layer) -> SceneObject& {
            SceneObject& o = s.createObject("o");
            o.localPosition = Vec3(vec(at), 0.0f);
            o.setLayer(layer);
            return o;
        };
        for (field::Point p : layout.blocks) {
            auto& box = place(p, field::kBlockLayer).addComponent<BoxCollider>();
            box.size = Vec2(field::kBlockSize);
            box.isTrigger = true;
        }
        for (const field::Orbit& orbit : layout.enemies) {
            SceneObject& ship = place(orbit.at(0), field::kEnemyLayer);
            auto& box = ship.addComponent<BoxCollider>();
            box.size = Vec2(field::kEnemySize);
            box.isTrigger = true;
            ship.addComponent<Orbiter>().orbit = orbit;
        }
        for (const field::Shot& shot : layout.shots) {
            SceneObject& o = place(shot.start, field::kShotLayer);
            auto& circle = o.addComponent<CircleCollider>();
            circle.radius = field::kShotRadius;
            circle.isTrigger = true;
            o.addComponent<Flyer>().velocity = vec(shot.velocity);
        }
    });
    game.physicsSteps(field::kWarmUpSteps);
}

void engineField(benchmark::State& state, const field::Case& c, int threads) {
    TestGame game;
    buildField(game, c);
    if (threads > 0) game.scene().system<platform::PhysicsWorld>().setQueryThreads(threads);
    const long long before = allocationCount();
    for (auto _ : state) game.physicsSteps(1);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}

[[maybe_unused]] const bool registered = [] {
    for (const field::Case& c : field::kCases)
        for (const auto& [side, threads] : {std::pair{"/engine", 0}, std::pair{"/engine_1_thread", 1}}) {
            benchmark::RegisterBenchmark((std::string("Field/") + c.name + side).c_str(), engineField, c,
                                         threads)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    return true;
}();

}  // namespace
