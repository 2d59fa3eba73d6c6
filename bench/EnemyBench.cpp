// A hundred enemy ships, eight probes each, steering among blocks around the player's ship: the
// time of one physics step (one frame holding one step) and its heap allocations ("allocs"), which
// stay at 0 once the probe lists and the world's buffers have grown.
#include <benchmark/benchmark.h>

#include "enemies/EnemyAI.h"
#include "level/SpawnPlayer.h"
#include "platform/Collider.h"
#include "platform/Random.h"
#include "platform/Rendering.h"
#include "shared/Health.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::allocationCount;
using testing_support::TestGame;

namespace {

constexpr int kBlockLayer = 8;

TemplateRef enemyShip() {
    return Template::make("enemy", [](SceneObject& root) {
        root.addComponent<BoxCollider>().isTrigger = true;
        root.addComponent<SpriteRenderer>();
        root.addComponent<game::Health>();
        auto& ai = root.addComponent<game::EnemyAI>();
        ai.captureAmount = 8;
        ai.totalAngle = 120.0f;
        ai.speed = 4.0f;
        ai.rotateAmount = 3.0f;
        ai.rayCastDistance = 2.0f;
        ai.seekWeight = 1.0f;
        ai.fleeWeight = -1.5f;
        ai.targetWeight = 1.0f;
        ai.randomVectorWeight = 0.3f;
        ai.newRandomTime = 2.0f;
        ai.hitLayerMask = LayerMask::of(kBlockLayer);
        ai.detectionSphereRadius = 15.0f;
        ai.maxCollidersInView = 10;
    });
}

// 900 blocks on a grid over the whole wander square [-90, 90], the player's ship in the middle,
// 100 ships spread over the field.
void buildField(TestGame& game) {
    game.build([](Scene& s) {
        for (int i = 0; i < 900; ++i) {
            SceneObject& block = s.createObject("block");
            block.localPosition =
                Vec3(static_cast<float>(i % 30) * 6 - 87, static_cast<float>(i / 30) * 6 - 87, 0);
            block.setLayer(kBlockLayer);
            block.addComponent<BoxCollider>().size = {1.5f, 1.5f};
        }
        SceneObject& player = s.createObject("player");
        player.addComponent<BoxCollider>();
        player.addComponent<game::Health>();
        game::SpawnPlayer::player = player;
    });
    const TemplateRef ship = enemyShip();
    for (int i = 0; i < 100; ++i) {
        const Vec3 at(Random::range(-60.0f, 60.0f), Random::range(-60.0f, 60.0f), 0.0f);
        game.scene().copyOf(*ship, at, angleAxis(Random::range(0.0f, 360.0f), {0, 0, 1}));
    }
    // Let the probe lists, the world's query buffers and its contact store grow to their size.
    game.physicsSteps(500);
}

void BM_HundredEnemiesPhysicsStep(benchmark::State& state) {
    TestGame game;
    buildField(game);
    const long long before = allocationCount();
    for (auto _ : state) game.physicsSteps(1);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HundredEnemiesPhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
