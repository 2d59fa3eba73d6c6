// Physics queries and steps over a level-sized field: a few hundred blocks, enemies and projectiles.
// Each benchmark reports heap allocations per iteration ("allocs"), which should stay at 0.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::allocationCount;
using testing_support::TestGame;

namespace {

// Moves by writing its object's position in each physics step, so the physics world has changed
// transforms to follow every time.
struct Flyer final : Component {
    QUORVANE_COMPONENT(Flyer)
    Vec2 velocity{0.0f};
    void onPhysicsStep(float dt) override { object().localPosition += Vec3(velocity * dt, 0.0f); }
};

// 300 trigger blocks, 40 enemy boxes and `projectiles` flying trigger circles around the origin.
void buildField(TestGame& game, int projectiles) {
    game.build([projectiles](Scene& s) {
        auto place = [&s](Vec2 at) -> SceneObject& {
            SceneObject& o = s.createObject("o");
            o.localPosition = Vec3(at, 0.0f);
            return o;
        };
        for (int i = 0; i < 300; ++i)
            place({Random::range(-60, 60), Random::range(-60, 60)}).addComponent<BoxCollider>().isTrigger =
                true;
        // These boxes are not made triggers, so a query with includeTriggers off can still find
        // them, while the blocks and projectiles drop out.
        for (int i = 0; i < 40; ++i)
            place({Random::range(-40.0f, 40.0f), Random::range(-40.0f, 40.0f)}).addComponent<BoxCollider>();
        for (int i = 0; i < projectiles; ++i) {
            SceneObject& p = place({Random::range(-20.0f, 20.0f), Random::range(-20.0f, 20.0f)});
            auto& c = p.addComponent<CircleCollider>();
            c.radius = 0.1f;
            c.isTrigger = true;
            p.addComponent<Flyer>().velocity = {Random::range(-10.0f, 10.0f), Random::range(-10.0f, 10.0f)};
        }
    });
    game.physicsSteps(3);
}

// Call it right after the timed loop, with `before` read just ahead of that loop: kAvgIterations
// divides the difference by the iterations, so 50 allocations over 1000 iterations show as 0.05.
void reportAllocations(benchmark::State& state, long long before) {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}

void BM_RaycastAllReusedBuffer(benchmark::State& state) {
    TestGame game;
    buildField(game, 0);
    PhysicsWorld& physics = game.scene().system<platform::PhysicsWorld>();
    std::vector<RayHit> hits;
    // Casts across the blocks' whole width, from x = -60 to 60, before the count is read, so that
    // `hits` already has room when the timed casts reuse it.
    physics.castRay({-60, 0.5f}, {1, 0}, 120.0f, LayerMask::all(), hits);
    const long long before = allocationCount();
    float angle = 0.0f;
    for (auto _ : state) {
        // Turns the ray a little each iteration, so the time averages over many directions instead
        // of one repeated path.
        angle += 7.0f;
        benchmark::DoNotOptimize(
            physics.castRay({0, 0}, rotate({0, 1}, angle), 60.0f, LayerMask::all(), hits));
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_RaycastAllReusedBuffer);

void BM_OverlapCircleIntoBuffer(benchmark::State& state) {
    TestGame game;
    buildField(game, 0);
    PhysicsWorld& physics = game.scene().system<platform::PhysicsWorld>();
    std::vector<Handle<Collider>> slots(16);
    QueryFilter filter;
    filter.includeTriggers = false;
    // Runs once untimed with twice the radius of the timed query, so that buffers growing on first
    // use do so before the count is read.
    physics.findInCircle({0, 0}, 30.0f, QueryFilter{}, slots);
    const long long before = allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(physics.findInCircle({0, 0}, 15.0f, filter, slots));
    reportAllocations(state, before);
}
BENCHMARK(BM_OverlapCircleIntoBuffer);

void BM_PhysicsStepWithProjectiles(benchmark::State& state) {
    TestGame game;
    buildField(game, static_cast<int>(state.range(0)));
    game.physicsSteps(20);
    const long long before = allocationCount();
    for (auto _ : state) game.physicsSteps(1);
    reportAllocations(state, before);
}
// The run with 0 projectiles is the baseline of 340 colliders; the other adds 200 moving ones, so
// the difference is their cost.
BENCHMARK(BM_PhysicsStepWithProjectiles)->Arg(0)->Arg(200);

}  // namespace
