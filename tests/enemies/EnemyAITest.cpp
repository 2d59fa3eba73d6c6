#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "enemies/EnemyAI.h"
#include "level/SpawnPlayer.h"
#include "platform/physics/Collider.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/Rendering.h"
#include "shared/Health.h"
#include "ship/Shoot.h"
#include "support/GameGraphs.h"
#include "support/TestGame.h"

using namespace platform;
using game::EnemyAI;
using game::Health;
using game::SpawnPlayer;
using testing_support::allocationCount;
using testing_support::TestGame;

namespace {

constexpr int kBlockLayer = 8;

void expectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// The steering the tests start from: the ship holds still (no speed, no turning, no random bias)
// so that each test sees one rule. Its guns are switched off: only their trigger state matters.
void holdStill(EnemyAI& ai) {
    ai.speed = 0.0f;
    ai.rotateAmount = 0.0f;
    ai.randomVectorWeight = 0.0f;
    ai.targetWeight = 1.0f;
    ai.newRandomTime = 1000.0f;
    ai.captureAmount = 0;
    ai.totalAngle = 90.0f;
    ai.seekWeight = 2.0f;
    ai.fleeWeight = -1.0f;
    ai.rayCastDistance = 1.5f;
    ai.detectionSphereRadius = 5.0f;
    ai.maxCollidersInView = 8;
    ai.minimumAngleToShoot = 10;
}

struct PlayerSetup {
    bool exists = true;
    bool ownCollider = true;
    bool childCollider = false;
    int hp = 100;
    Vec2 at{0.0f, 0.0f};
};

struct Steering : ::testing::Test {
    TestGame game;
    SceneObject* player = nullptr;
    Health* playerHealth = nullptr;
    SceneObject* enemy = nullptr;
    EnemyAI* ai = nullptr;

    // Builds the level (the player's ship, optional blocks and camera), then spawns one enemy during
    // play, as the wave system does, and runs `steps` physics steps.
    void start(const std::function<void(EnemyAI&)>& tune, Vec2 enemyAt, PlayerSetup ship = {},
               const std::function<void(Scene&)>& extra = nullptr, Quat enemyRotation = identityRotation()) {
        game.build([&](Scene& s) {
            if (ship.exists) {
                player = &s.createObject("player");
                player->localPosition = Vec3(ship.at, 0.0f);
                if (ship.ownCollider) player->addComponent<BoxCollider>().size = {0.5f, 0.5f};
                if (ship.childCollider)
                    player->createChild("wing").addComponent<BoxCollider>().size = {0.5f, 0.5f};
                playerHealth = &player->addComponent<Health>();
                playerHealth->hp = ship.hp;
                SpawnPlayer::player = *player;
            }
            if (extra) extra(s);
        });
        game.frames(1);
        // An enemy as the templates build it, with two guns.
        const TemplateRef enemyShip = testing_support::enemyTemplate({.guns = 2, .ai = [tune](EnemyAI& a) {
                                                                          holdStill(a);
                                                                          tune(a);
                                                                      }});
        enemy = &game.scene().copyOf(*enemyShip, Vec3(enemyAt, 0.0f), enemyRotation);
        ai = enemy->findComponent<EnemyAI>();
    }

    // What the ship shows its developers after each frame: the probes (in their colours), then the
    // steering, target and bias vectors.
    std::size_t probeCount() const { return ai->debugRays().size() - 3; }
    Vec2 probeVector(std::size_t i) const { return ai->debugRays()[i].ray / ai->rayCastDistance; }
    Color probeColor(std::size_t i) const { return ai->debugRays()[i].color; }
    Vec2 steeringVector() const { return ai->debugRays()[probeCount()].ray; }
    Vec2 targetVector() const { return ai->debugRays()[probeCount() + 1].ray; }
    Vec2 bias() const { return ai->debugRays()[probeCount() + 2].ray; }

    std::vector<game::Shoot*> guns() const {
        std::vector<game::Shoot*> out;
        for (auto& gun : ai->shooters) out.push_back(gun.get());
        return out;
    }
    bool allGunsPressed() const {
        for (auto* gun : guns())
            if (!gun->hasPressedFire()) return false;
        return true;
    }
    bool noGunPressed() const {
        for (auto* gun : guns())
            if (gun->hasPressedFire()) return false;
        return true;
    }
};

SceneObject& blockAt(Scene& s, Vec2 at, Vec2 size = {1.0f, 1.0f}) {
    SceneObject& block = s.createObject("block");
    block.localPosition = Vec3(at, 0.0f);
    block.setLayer(kBlockLayer);
    block.addComponent<BoxCollider>().size = size;
    return block;
}

}  // namespace

// ---- start ----

TEST_F(Steering, StartTakesTheSpawnedShipAndMakesOneProbeAndOneResultSlotPerCount) {
    start(
        [](EnemyAI& a) {
            a.captureAmount = 4;
            a.maxCollidersInView = 3;
            a.randomVectorWeight = 0.75f;
        },
        {20, 0}, {.at = {-20, 0}});
    game.physicsSteps(1);
    EXPECT_EQ(probeCount(), 4u);
    EXPECT_NEAR(glm::length(bias()), 0.75f, 1e-5f) << "a fixed bias of the ship's own length";
    const Vec2 drawn = bias();
    game.physicsSteps(5);
    EXPECT_EQ(bias(), drawn) << "drawn once, at start";
    EXPECT_TRUE(noGunPressed()) << "the player is far away: the ship wanders";
}

// ---- the probe fan ----

struct FanCase {
    const char* name;
    int probes;
    float totalAngle;
    float headingDegrees;       // the ship's turn from the world up axis
    std::vector<float> angles;  // of each probe from the ship's heading
};

class ProbeFan : public Steering, public ::testing::WithParamInterface<FanCase> {};

TEST_P(ProbeFan, SpreadsEvenlyFromMinusToPlusHalfTheAngleAroundTheHeadingWithTheClearWeight) {
    const FanCase& c = GetParam();
    start(
        [&](EnemyAI& a) {
            a.captureAmount = c.probes;
            a.totalAngle = c.totalAngle;
        },
        {20, 0}, {.at = {-20, 0}}, nullptr, angleAxis(c.headingDegrees, {0, 0, 1}));
    game.physicsSteps(1);
    ASSERT_EQ(probeCount(), c.angles.size());
    const Vec2 heading = rotate({0, 1}, c.headingDegrees);
    for (std::size_t i = 0; i < c.angles.size(); ++i) {
        EXPECT_EQ(probeColor(i), Color::green()) << "every probe is clear in the first step";
        expectNear(probeVector(i), rotate(heading * 2.0f, c.angles[i]), "probe vector, of the clear weight");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Probes, ProbeFan,
    ::testing::Values(FanCase{"none", 0, 90.0f, 0.0f, {}},
                      FanCase{"oneAtTheFirstEdgeNotAhead", 1, 60.0f, 0.0f, {-30.0f}},
                      FanCase{"two", 2, 60.0f, 0.0f, {-30.0f, 30.0f}},
                      FanCase{"five", 5, 90.0f, 0.0f, {-45.0f, -22.5f, 0.0f, 22.5f, 45.0f}},
                      FanCase{"fiveOnATurnedShip", 5, 90.0f, 90.0f, {-45.0f, -22.5f, 0.0f, 22.5f, 45.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Steering, AProbeIsBlockedByAnObstacleOnItsLayersButNeverByTheShipItself) {
    // Three probes: left, ahead, right. Only the one ahead reaches the block 2.5 units up; the ray
    // of every probe starts inside the ship's own collider.
    start(
        [](EnemyAI& a) {
            a.captureAmount = 3;
            a.totalAngle = 120.0f;
            a.hitLayerMask = LayerMask::of(kBlockLayer);
            a.hitLayerMask.bits |= LayerMask::of(0).bits;
        },
        {20, 0}, {.at = {-20, 0}},
        [](Scene& s) {
            blockAt(s, {20, 2.5f});
        });
    game.physicsSteps(1);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(probeColor(i), Color::green()) << "nothing has been cast yet";

    game.physicsSteps(1);
    EXPECT_EQ(probeColor(0), Color::green());
    EXPECT_EQ(probeColor(1), Color::red());
    EXPECT_EQ(probeColor(2), Color::green());
    expectNear(probeVector(1), {0, -1}, "a blocked probe points backwards, of the blocked weight");
    expectNear(probeVector(2), rotate({0, 2}, 60.0f), "a clear one keeps the clear weight");
}

TEST_F(Steering, ABlockedProbeStaysBlockedWhileItsObstacleIsThere) {
    // Blocked, the probe turns backwards with a negative length: its ray looks forward again, over
    // 1.5 units instead of 3, and still meets the block 1.2 units ahead.
    start(
        [](EnemyAI& a) {
            a.captureAmount = 1;
            a.totalAngle = 0.0f;
            a.hitLayerMask = LayerMask::of(kBlockLayer);
        },
        {20, 0}, {.at = {-20, 0}},
        [](Scene& s) {
            blockAt(s, {20, 1.2f});
        });
    game.physicsSteps(2);
    for (int step = 0; step < 10; ++step) {
        game.physicsSteps(1);
        EXPECT_EQ(probeColor(0), Color::red()) << "step " << step;
        expectNear(probeVector(0), {0, -1}, "drawn backwards, as its weight turns it");
    }
}

TEST_F(Steering, ABlockOnALayerOutsideTheRayMaskLeavesTheProbeClear) {
    start(
        [](EnemyAI& a) {
            a.captureAmount = 1;
            a.totalAngle = 0.0f;
            a.hitLayerMask = LayerMask::of(0);
        },
        {20, 0}, {.at = {-20, 0}},
        [](Scene& s) {
            blockAt(s, {20, 2.5f});
        });
    game.physicsSteps(3);
    EXPECT_EQ(probeColor(0), Color::green());
}

// ---- the steering vector ----

class SteeringVector : public Steering, public ::testing::WithParamInterface<int> {};

TEST_P(SteeringVector, IsTheSumOfTargetRandomBiasAndProbesOverTheProbeCountPlusOne) {
    const int n = GetParam();
    // Wandering towards the origin from (10, 0): target vector (-2, 0). Probes all straight ahead.
    start(
        [n](EnemyAI& a) {
            a.captureAmount = n;
            a.totalAngle = 0.0f;
            a.targetWeight = 2.0f;
            a.randomVectorWeight = 0.5f;
        },
        {10, 0}, {.at = {-40, 0}});
    game.physicsSteps(1);
    const Vec2 randomBias = bias();
    const float divisor = static_cast<float>(n + 1);
    expectNear(targetVector(), {-2, 0}, "seeking the origin");
    expectNear(steeringVector(), (Vec2(-2, 0) + randomBias) / divisor,
               "first step: probe vectors still zero");

    game.physicsSteps(1);
    expectNear(steeringVector(), (Vec2(-2, 0) + randomBias + static_cast<float>(n) * Vec2(0, 2)) / divisor,
               "second step: the probes laid out at the end of the first");
}

INSTANTIATE_TEST_SUITE_P(ProbeCounts, SteeringVector, ::testing::Values(0, 1, 3, 8));

TEST_F(Steering, TurnsTowardsTheSteeringVectorByTheStepFractionThenFliesAlongItsNewHeading) {
    // Steering vector (-1, 0): a quarter turn to the left; 10 per second turns 0.2 of it per step.
    start(
        [](EnemyAI& a) {
            a.rotateAmount = 10.0f;
            a.speed = 5.0f;
        },
        {10, 0}, {.at = {-40, 0}});
    game.physicsSteps(1);
    const Vec2 heading = rotate({0, 1}, 18.0f);
    expectNear(Vec2(enemy->up()), heading, "heading");
    expectNear(Vec2(enemy->position()), Vec2(10, 0) + heading * 5.0f * 0.02f, "position");
}

// ---- player detection ----

struct PursuitCase {
    const char* name;
    PlayerSetup ship;
    int slots;
    bool follows;
};

class Pursuit : public Steering, public ::testing::WithParamInterface<PursuitCase> {};

TEST_P(Pursuit, FollowsOnlyTheShipsOwnColliderWhileItHasHitPointsAndFiresOnlyThen) {
    const PursuitCase& c = GetParam();
    start([&](EnemyAI& a) { a.maxCollidersInView = c.slots; }, {0, 0}, c.ship);
    game.physicsSteps(1);
    // Standing on the origin, a wandering ship has no target; a pursuing one seeks the player.
    expectNear(targetVector(), c.follows ? Vec2(0, 1) : Vec2(0, 0), "target vector");
    // The player stands straight ahead: a pursuing ship fires, a wandering one releases its guns.
    EXPECT_EQ(allGunsPressed(), c.follows);
    EXPECT_EQ(noGunPressed(), !c.follows);
    EXPECT_TRUE(game.log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pursuit,
    ::testing::Values(PursuitCase{"ownColliderInRange", {.at = {0, 3}}, 8, true},
                      PursuitCase{"onlyAChildsColliderInRange",
                                  {.ownCollider = false, .childCollider = true, .at = {0, 3}},
                                  8,
                                  false},
                      PursuitCase{"noHitPointsLeft", {.hp = 0, .at = {0, 3}}, 8, false},
                      PursuitCase{"outOfRange", {.at = {0, 7}}, 8, false},
                      PursuitCase{"bufferFullWithTheShipsOwnCollider", {.at = {0, 3}}, 1, false},
                      PursuitCase{"noShipInTheLevel", {.exists = false}, 8, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Steering, DecidesAgainOnEveryStepWithNoMemory) {
    start([](EnemyAI&) {}, {0, 0}, {.at = {0, 3}});
    game.physicsSteps(1);
    ASSERT_TRUE(allGunsPressed());
    playerHealth->hp = 0;
    game.physicsSteps(1);
    EXPECT_TRUE(noGunPressed());
    playerHealth->hp = 40;
    game.physicsSteps(1);
    EXPECT_TRUE(allGunsPressed());
}

// ---- the firing cone ----

struct ConeCase {
    const char* name;
    Vec2 playerOffset;
    int minimumAngle;
    bool pressed;
};

class FiringCone : public Steering, public ::testing::WithParamInterface<ConeCase> {};

TEST_P(FiringCone, PressesTheGunsOnlyStrictlyInsideTheCone) {
    const ConeCase& c = GetParam();
    ASSERT_EQ(angleBetween({0, 1}, {1, 0}), 90.0f) << "the right-angle case is exact";
    start([&](EnemyAI& a) { a.minimumAngleToShoot = c.minimumAngle; }, {5, 5},
          {.at = Vec2(5, 5) + c.playerOffset});
    game.physicsSteps(1);
    expectNear(targetVector(), platform::normalizedOrZero(c.playerOffset), "pursuing the player");
    EXPECT_EQ(allGunsPressed(), c.pressed);
    EXPECT_EQ(noGunPressed(), !c.pressed);
}

INSTANTIATE_TEST_SUITE_P(Cases, FiringCone,
                         ::testing::Values(ConeCase{"aheadAtZeroReleases", {0, 3}, 0, false},
                                           ConeCase{"aheadInsideOneDegree", {0, 3}, 1, true},
                                           ConeCase{"rightAngleEqualReleases", {3, 0}, 90, false},
                                           ConeCase{"rightAngleInside", {3, 0}, 91, true},
                                           ConeCase{"behind", {0, -3}, 179, false},
                                           ConeCase{"onTopOfThePlayerCountsAsAligned", {0, 0}, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An aim that crosses the cone's edge on every step presses and releases the guns on every step;
// they still fire no faster than a steady aim would: at 10 shots a second, on every 6th step.
TEST_F(Steering, AnAimFlickeringAcrossTheConesEdgeFiresNoFasterThanTheGunsRate) {
    start(
        [](EnemyAI& a) {
            for (auto& gun : a.shooters) {
                gun->setEnabled(true);
                gun->fireRate = 10;
            }
        },
        {0, 0}, {.at = {0, 3}});
    std::vector<int> shots;
    float timer = guns()[0]->timeCount();
    for (int step = 1; step <= 30; ++step) {
        // 9 degrees off the player (inside the 10 degree cone) on odd steps, 11 degrees on even ones.
        enemy->localRotation = angleAxis(step % 2 ? 9.0f : -11.0f, Vec3(0, 0, 1));
        game.physicsSteps(1);
        EXPECT_EQ(allGunsPressed(), step % 2 == 1) << "step " << step;
        if (guns()[0]->timeCount() < timer) shots.push_back(step);  // a shot sets the timer to 0
        timer = guns()[0]->timeCount();
    }
    EXPECT_EQ(shots, (std::vector<int>{1, 7, 13, 19, 25}));
}

// ---- wandering ----

TEST_F(Steering, TheWanderTimerFiresOnlyWhenStrictlyExceededAndKeepsTheOldTargetOnThatStep) {
    start([](EnemyAI& a) { a.newRandomTime = 0.04f; }, {10, 0}, {.at = {-40, 0}});
    // Two steps reach the interval exactly; equal is not past, so the third draws the new point.
    game.physicsSteps(2);
    expectNear(targetVector(), {-1, 0}, "seeking the origin before the first interval ends");
    game.physicsSteps(1);
    expectNear(targetVector(), {-1, 0}, "the step that draws a point does not seek it");

    game.physicsSteps(1);
    const Vec2 seeking = targetVector();
    EXPECT_NEAR(glm::length(seeking), 1.0f, 1e-5f);
    EXPECT_GT(glm::length(seeking - Vec2(-1, 0)), 1e-3f) << "the next step seeks the new point";
    game.physicsSteps(2);
    EXPECT_GT(glm::length(targetVector() - Vec2(-1, 0)), 1e-3f) << "and goes on seeking it";
}

// ---- visibility ----

TEST_F(Steering, OffScreenTheShipLosesItsBoxColliderAndTrailsUntilSeenAgain) {
    start([](EnemyAI&) {}, {100, 0}, {.at = {-40, 0}},
          [](Scene& s) { s.createObject("camera").addComponent<FollowCamera>().orthographicSize = 5.0f; });
    game.frames(2);
    SceneObject* trails = ai->trails.get();
    auto* box = enemy->findComponent<BoxCollider>();
    EXPECT_FALSE(trails->isSwitchedOn()) << "hidden from the start";
    EXPECT_TRUE(box->enabled()) << "the collider keeps its authored state until the ship is seen";

    enemy->setPosition({0, 0, 0});
    game.frames(1);
    EXPECT_TRUE(box->enabled());
    EXPECT_TRUE(trails->isSwitchedOn());

    enemy->setPosition({100, 0, 0});
    game.frames(1);
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(trails->isSwitchedOn());
}

// ---- debug rays ----

TEST_F(Steering, DebugRaysShowEachProbeThenTheSteeringTargetAndBiasVectors) {
    start(
        [](EnemyAI& a) {
            a.captureAmount = 2;
            a.randomVectorWeight = 0.5f;
        },
        {10, 0}, {.at = {-40, 0}});
    game.physicsSteps(2);
    const auto& rays = ai->debugRays();
    ASSERT_EQ(rays.size(), 5u);
    for (const auto& ray : rays) EXPECT_EQ(ray.origin, Vec2(10, 0));
    expectNear(rays[0].ray, rotate({0, 2}, -45.0f) * 1.5f, "probe vector times the ray distance");
    EXPECT_EQ(rays[0].color, Color::green());
    EXPECT_EQ(rays[2].color, (Color{1.0f, 0.92156863f, 0.015686275f, 1.0f}));
    EXPECT_EQ(rays[3].color, Color::white());
    EXPECT_EQ(rays[4].color, (Color{1.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_NEAR(glm::length(rays[4].ray), 0.5f, 1e-5f) << "bias";
    EXPECT_EQ(game.log.count(LogLevel::Info, "Detection vectors are null."), 0);

    // A probe count raised at run time leaves slots without a record until the probes are made again.
    ai->captureAmount = 4;
    game.frames(1);
    EXPECT_EQ(game.log.count(LogLevel::Info, "Detection vectors are null."), 2);
    EXPECT_EQ(ai->debugRays().size(), 5u);
}

// ---- no allocation on the physics step ----

TEST_F(Steering, SteeringAmongBlocksAllocatesNothingOnceItsBuffersHaveGrown) {
    // The ship pursues the player round and round a grid of blocks, its probes blocked again and again.
    start(
        [](EnemyAI& a) {
            a.captureAmount = 8;
            a.speed = 4.0f;
            a.rotateAmount = 3.0f;
            a.rayCastDistance = 3.0f;
            a.randomVectorWeight = 0.3f;
            a.detectionSphereRadius = 60.0f;
            a.maxCollidersInView = 128;  // room for the player among the blocks
            a.targetWeight = 10.0f;      // a pursuit that keeps it among them
            a.hitLayerMask = LayerMask::all();
        },
        {0, -10}, {.at = {0, 0}},
        [](Scene& s) {
            for (int i = 0; i < 100; ++i)
                blockAt(s, {static_cast<float>(i % 10) * 3 - 13.5f, static_cast<float>(i / 10) * 3 - 13.5f});
        });
    // The first steps grow the hit lists, the world's query buffers and its contact store.
    game.physicsSteps(300);
    const long long before = allocationCount();
    int blockedProbes = 0;
    for (int i = 0; i < 300; ++i) {
        game.physicsSteps(1);
        for (std::size_t p = 0; p < probeCount(); ++p) blockedProbes += probeColor(p) == Color::red();
    }
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_GT(blockedProbes, 100) << "the ship must meet blocks for this to show anything";
}
