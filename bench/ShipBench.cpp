// A level's projectile traffic: the whole stock of 200 projectiles in flight, ten guns firing at
// 10 shots a second, projectiles timing out and going back to the pool to be fired again, the
// ship flying and turning, a field of blocks the shots fly through, and a camera whose view the
// shots leave. Reports heap allocations per physics step ("allocs"), which should stay at 0.
#include <benchmark/benchmark.h>

#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/ui/Joystick.h"
#include "platform/view/FollowCamera.h"
#include "ship/PlayerMovement.h"
#include "ship/ShipScene.h"
#include "support/TestGame.h"

using namespace ship_test;
using testing_support::allocationCount;
using testing_support::TestGame;

namespace {

void buildLevel(TestGame& game) {
    game.build([](Scene& s) {
        SoundBoard sounds;
        sounds.addTo(s);
        s.createObject("camera").addComponent<FollowCamera>().orthographicSize = 10.0f;
        addPool(s, {.speed = 400.0f, .time = 3.0f});
        for (int i = 0; i < 10; ++i) addGun(s, {0, 0}, 36.0f * static_cast<float>(i));
        for (int i = 0; i < 60; ++i)
            addTarget(s, {Random::range(-40.0f, 40.0f), Random::range(-40.0f, 40.0f)}, kBlockLayer);
        s.createObject("joystick").addComponent<Joystick>();
        s.copyOf(*shipTemplate());
    });
    game.frames(1);
    Scene& scene = game.scene();
    auto* ship = scene.find("ship");
    auto* movement = ship->findComponent<game::PlayerMovement>();
    movement->joystick = scene.find("joystick")->findComponent<Joystick>();
    movement->StartMovement();
    game.engine.input().setJoystickSource(JoystickSource::Keys, {0.6f, 0.8f});
    std::vector<game::Shoot*> guns;
    for (std::size_t i = 0; i < scene.rootCount(); ++i) scene.root(i).findAllInChildren(guns);
    for (game::Shoot* gun : guns) gun->FireDown();
}

void BM_ProjectileTrafficPhysicsStep(benchmark::State& state) {
    TestGame game;
    buildLevel(game);
    game.physicsSteps(600);  // the stock runs out, then shots come back and go out again
    const long long before = allocationCount();
    for (auto _ : state) game.physicsSteps(1);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["inFlight"] = static_cast<double>(game::Shoot::activeProjectiles.size());
}
BENCHMARK(BM_ProjectileTrafficPhysicsStep);

}  // namespace
