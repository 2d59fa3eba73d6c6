// The frame loop itself: many components with physics-step and frame hooks, waiting sequences and
// running tweens. Reports heap allocations per frame (expected: none).
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "support/TestGame.h"

using namespace platform;

namespace {
// Works in both hooks, turning in the physics step and moving in the frame.
class Spinner : public Component {
  public:
    QUORVANE_COMPONENT(Spinner)
    float angle = 0;
    void onPhysicsStep(float dt) override {
        angle += 90.0f * dt;
        object().setLocalRotation(angleAxis(angle, Vec3(0, 0, 1)));
    }
    void onFrame(float dt) override { object().localPosition.x += dt; }
    Sequence pulse() {
        // Never finishes, so the sequence lives for the whole run; at 1/60 s a frame it resumes
        // about once in 30 frames.
        for (;;) co_await wait(0.5f);
    }
};
}  // namespace

static void BM_FrameLoop(benchmark::State& state) {
    testing_support::TestGame game;
    const int count = static_cast<int>(state.range(0));
    game.build([&](Scene& s) {
        for (int i = 0; i < count; ++i) s.createObject("spinner").addComponent<Spinner>();
    });
    game.frames(1);
    for (std::size_t i = 0; i < game.scene().rootCount(); ++i) {
        SceneObject& o = game.scene().root(i);
        Spinner* spinner = o.findComponent<Spinner>();
        spinner->startSequence(spinner->pulse());
        // The callback keeps a reference to the object, which must outlive the tween; v from 0 to
        // 1 takes the x scale from 1 to 2.
        game.scene().tweens().value(o, 0, 1, 1.0f, [&o](float v) { o.localScale.x = 1 + v; }).pingPong(-1);
    }
    // These frames run before the count is read, so what starting the sequences and tweens
    // allocates stays out of the result.
    game.frames(10);
    const long long before = testing_support::allocationCount();
    for (auto _ : state) game.engine.frame(1.0 / 60.0);
    state.counters["allocs/frame"] =
        benchmark::Counter(double(testing_support::allocationCount() - before) / double(state.iterations()));
}
BENCHMARK(BM_FrameLoop)->Arg(100)->Arg(1000);
