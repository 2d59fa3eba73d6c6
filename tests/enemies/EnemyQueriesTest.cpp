// The enemies' probe rays and detection circles are answered in batches on the query threads,
// from the world's grid of its colliders. Over a long fight (20 s of play) of the shipped enemies
// among the shipped rocks (ships steering, ramming rocks and dying, their shots breaking rocks),
// every ship's course and every probe's hit list are the same, bit for bit, whether each query is
// asked at once or answered in a batch on 1 or 8 threads, and whether the grid or Box2D's tree
// answers. So are every query's answer and every contact in the fields of the physics benchmark,
// and the play of each shipped level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "enemies/EnemyAI.h"
#include "level/LevelScene.h"
#include "platform/Physics.h"
#include "shared/Health.h"
#include "shared/PlayerShip.h"
#include "support/Components.h"
#include "support/EngineField.h"
#include "support/ShippedField.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::componentOn;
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
    // Which collider (by its object's name), where, with which normal, how far.
    void add(const std::vector<RayHit>& hits) {
        add(hits.size());
        for (const RayHit& hit : hits) {
            const Collider* c = hit.collider.get();
            add(c ? c->object().name : std::string("-"));
            add(hit.point);
            add(hit.normal);
            add(hit.fraction);
            add(hit.distance);
        }
    }
};

struct FightRecord {
    std::vector<std::uint64_t> steps;  // a digest of the whole field after each step
    int alive = 0;                     // enemies still flying at the end
    long long hits = 0;                // probe hits on something other than the ship itself
};

// Every enemy's place and heading, and every probe's hits: which object, where, how far.
FightRecord fight(int queryThreads, bool grid = true) {
    TestGame game;
    const testing_support::ShippedField field(game, {.enemies = 60, .rocks = 400, .spread = 40});
    game.scene().physics().setQueryThreads(queryThreads);
    game.scene().physics().setQueryGrid(grid);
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
            const auto* ai = ship->getComponent<game::EnemyAI>();
            if (!ai) continue;
            for (const game::DetectionData& probe : ai->probes()) {
                if (!probe.rayCastHit) continue;
                digest.add(*probe.rayCastHit);
                for (const RayHit& hit : *probe.rayCastHit)
                    run.hits += hit.collider && &hit.collider->object() != ship;
            }
        }
        run.steps.push_back(digest.hash);
    }
    for (const ObjectRef& enemy : field.enemies)
        run.alive += enemy.get() && enemy->getComponent<game::EnemyAI>();  // a dead ship has lost it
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

TEST(EnemyQueries, TheGridSteersEveryShipExactlyAsBox2DsTree) {
    const FightRecord tree = fight(1, false);
    ASSERT_GT(tree.hits, 1000);
    for (int threads : {0, 1}) {
        const FightRecord grid = fight(threads, true);
        EXPECT_EQ(firstDifference(tree, grid), -1)
            << "first step that differs, with " << threads << " threads";
        EXPECT_EQ(grid.alive, tree.alive);
    }
}

namespace {

// ---- the benchmark's fields ----

struct FieldRecord {
    std::vector<std::uint64_t> steps;
    long long hits = 0, found = 0, contacts = 0;
};

FieldRecord playField(const field::Case& c, int steps, int queryThreads, bool grid) {
    TestGame game;
    const std::vector<testing_support::FieldShip*> ships = testing_support::buildEngineField(game, c, grid);
    game.scene().physics().setQueryThreads(queryThreads);
    FieldRecord run;
    for (int step = 0; step < steps; ++step) {
        game.physicsSteps(1);
        Digest digest;
        for (const testing_support::FieldShip* ship : ships) {
            for (const auto& probe : ship->probes) {
                digest.add(probe);
                run.hits += static_cast<long long>(probe.size());
            }
            digest.add(ship->found);
            for (int i = 0; i < ship->found; ++i)
                digest.add(ship->nearest[static_cast<std::size_t>(i)]->object().name);
            run.found += ship->found;
            digest.add(ship->contactHash);
            run.contacts += ship->contacts;
        }
        run.steps.push_back(digest.hash);
    }
    return run;
}

int firstDifference(const FieldRecord& a, const FieldRecord& b) {
    for (std::size_t i = 0; i < a.steps.size() && i < b.steps.size(); ++i)
        if (a.steps[i] != b.steps[i]) return static_cast<int>(i);
    return a.steps.size() == b.steps.size() ? -1 : static_cast<int>(std::min(a.steps.size(), b.steps.size()));
}

struct BenchmarkField : ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(BenchmarkField, EveryRayCircleAndContactIsAnsweredByTheGridExactlyAsByBox2DsTree) {
    const field::Case& c = field::kCases[GetParam()];
    SCOPED_TRACE(c.name);
    const int steps = c.enemies >= 1000 ? 60 : 150;
    const FieldRecord tree = playField(c, steps, 1, false);
    ASSERT_GT(tree.hits, 100 * c.enemies) << "the probes must meet blocks and ships";
    ASSERT_GT(tree.found, 5 * c.enemies * steps) << "the circles must find colliders";
    ASSERT_GT(tree.contacts, 0) << "contacts must begin";
    for (int threads : {0, 1, 5}) {
        const FieldRecord grid = playField(c, steps, threads, true);
        EXPECT_EQ(firstDifference(tree, grid), -1)
            << "first step that differs, with " << threads << " threads";
        EXPECT_EQ(grid.contacts, tree.contacts);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BenchmarkField, ::testing::Values(1, 3, 4),
                         [](const auto& info) { return std::string(field::kCases[info.param].name); });

namespace {

// ---- the shipped levels ----

struct LevelRecord {
    std::vector<std::uint64_t> steps;
    long long hits = 0;
    long long enemySteps = 0;  // enemies flying, summed over the steps
    int enemiesMet = 0;        // enemies that ever flew
};

struct PlayedLevel : level_test::LevelScene {
    LevelRecord run;
    std::vector<ObjectRef> met;
    Vec2 nearestEnemy{0.0f};
    float nearestDistance = 0.0f;

    // Everything with a collider (where it is, whether it is on) and every enemy's probes.
    void digestTree(const SceneObject& object, Digest& digest, Vec2 ship) {
        if (componentOn<Collider>(object)) {
            digest.add(object.name);
            digest.add(object.isActiveInScene());
            digest.add(object.position());
            digest.add(object.rotation());
        }
        if (const auto* ai = componentOn<game::EnemyAI>(object)) {
            ++run.enemySteps;
            if (std::find(met.begin(), met.end(), ObjectRef(const_cast<SceneObject*>(&object))) == met.end())
                met.emplace_back(const_cast<SceneObject*>(&object));
            const Vec2 at(object.position());
            if (glm::distance(at, ship) < nearestDistance) {
                nearestDistance = glm::distance(at, ship);
                nearestEnemy = at;
            }
            for (const game::DetectionData& probe : ai->probes())
                if (probe.rayCastHit) {
                    digest.add(*probe.rayCastHit);
                    run.hits += static_cast<long long>(probe.rayCastHit->size());
                }
        }
        for (std::size_t i = 0; i < object.childCount(); ++i) digestTree(object.child(i), digest, ship);
    }

    // The player's ship, made to outlast the fight, turns towards the nearest enemy with its guns
    // held, as a player at the stick would.
    LevelRecord play(const std::string& level, bool grid, int steps) {
        open(level);
        scene().physics().setQueryGrid(grid);
        tap("Level/Canvas/Dialogue/Overlay/Skip");
        const ObjectRef ship = game::PlayerShip::current;
        if (!ship) return run;
        for (int step = 0; step < steps && ship; ++step) {
            // The fire button takes presses once the dialogue has gone; pressed anew now and then.
            if (step % 200 == 50) {
                game.engine.input().actionUp(InputAction::Fire);
                game.engine.input().actionDown(InputAction::Fire);
            }
            game.physicsSteps(1);
            Digest digest;
            nearestDistance = 1e9f;
            nearestEnemy = Vec2(0.0f);
            const Vec2 at(ship->position());
            for (std::size_t i = 0; i < scene().rootCount(); ++i) digestTree(scene().root(i), digest, at);
            run.steps.push_back(digest.hash);
            const Vec2 towards = nearestEnemy - at;
            // Close up it rams: a dash, let go at once (the dash runs its course).
            if (nearestDistance < 5.0f && step % 30 == 0) {
                game.engine.input().actionDown(InputAction::Dash);
                game.engine.input().actionUp(InputAction::Dash);
            }
            componentOn<game::Health>(*ship)->hp = 100;
            game.engine.input().setJoystickSource(JoystickSource::Keys, glm::length(towards) > 0.5f
                                                                            ? glm::normalize(towards)
                                                                            : Vec2(0.0f, 1.0f));
        }
        run.enemiesMet = static_cast<int>(met.size());
        return run;
    }
};

struct ShippedLevel : ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(ShippedLevel, PlaysExactlyAsWithBox2DsTree) {
    const std::string level = "Level" + std::to_string(GetParam());
    constexpr int kSteps = 3000;  // 60 s
    LevelRecord tree, grid;
    {
        PlayedLevel played;
        tree = played.play(level, false, kSteps);
    }
    {
        PlayedLevel played;
        grid = played.play(level, true, kSteps);
    }
    ASSERT_EQ(tree.steps.size(), static_cast<std::size_t>(kSteps));
    ASSERT_GT(tree.hits, 10000) << "the enemies' probes must meet things";
    ASSERT_LT(tree.enemySteps, static_cast<long long>(tree.enemiesMet) * kSteps) << "enemies must die";
    EXPECT_EQ(firstDifference(FieldRecord{tree.steps}, FieldRecord{grid.steps}), -1);
    EXPECT_EQ(grid.hits, tree.hits);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Range(1, 6),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });
