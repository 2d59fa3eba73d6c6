// The enemies' probe rays and detection circles are answered in batches on the query threads.
// Over a long fight (20 s of play) of the shipped enemies among the shipped rocks (ships
// steering, ramming rocks and dying, their shots breaking rocks), every ship's course and every
// probe's hit list are the same, bit for bit, whether each query is asked at once or answered in a
// batch on 1 or 8 threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "enemies/EnemyAI.h"
#include "platform/physics/Physics.h"
#include "support/ShippedField.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::TestGame;

namespace {

constexpr int kSteps = 1000;

struct Digest {
    std::uint64_t hash = 1469598103934665603ull;
    template <class T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
    }
    void add(const std::string& text) {
        for (char c : text) add(c);
    }
};

struct FightRecord {
    std::vector<std::uint64_t> steps;  // a digest of the whole field after each step
    int alive = 0;                     // enemies still flying at the end
    long long hits = 0;                // probe hits on something other than the ship itself
};

// Every enemy's place and heading, and every probe's hits: which object, where, how far.
FightRecord fight(int queryThreads) {
    TestGame game;
    const testing_support::ShippedField field(game, {.enemies = 60, .rocks = 400, .spread = 40});
    game.scene().system<platform::PhysicsWorld>().setQueryThreads(queryThreads);
    FightRecord run;
    for (int step = 0; step < kSteps; ++step) {
        game.physicsSteps(1);
        Digest digest;
        for (const ObjectRef& enemy : field.enemies) {
            const SceneObject* ship = enemy.get();
            digest.add(ship != nullptr);
            if (!ship) continue;
            digest.add(ship->position());
            digest.add(ship->rotation());
            const auto* ai = ship->findComponent<game::EnemyAI>();
            if (!ai) continue;
            for (const game::DetectionData& probe : ai->probes()) {
                if (!probe.rayCastHit) continue;
                for (const RayHit& hit : *probe.rayCastHit) {
                    const Collider* c = hit.collider.get();
                    digest.add(c ? c->object().name : std::string("-"));
                    digest.add(hit.point);
                    digest.add(hit.distance);
                    run.hits += c && &c->object() != ship;
                }
            }
        }
        run.steps.push_back(digest.hash);
    }
    for (const ObjectRef& enemy : field.enemies)
        run.alive += enemy.get() && enemy->findComponent<game::EnemyAI>();  // a dead ship has lost it
    return run;
}

int firstDifference(const FightRecord& a, const FightRecord& b) {
    for (std::size_t i = 0; i < a.steps.size(); ++i)
        if (a.steps[i] != b.steps[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST(EnemyQueries, BatchesOnAnyNumberOfThreadsSteerEveryShipExactlyAsQueriesAskedAtOnce) {
    const FightRecord atOnce = fight(0);
    ASSERT_GT(atOnce.hits, 1000) << "the probes must meet rocks and ships for this to show anything";
    EXPECT_LT(atOnce.alive, 60) << "ships must die in the fight, so that colliders leave mid-run";
    EXPECT_GT(atOnce.alive, 0);
    for (int threads : {1, 8}) {
        const FightRecord batched = fight(threads);
        EXPECT_EQ(firstDifference(atOnce, batched), -1)
            << "first step that differs, with " << threads << " threads";
        EXPECT_EQ(batched.alive, atOnce.alive);
    }
}
