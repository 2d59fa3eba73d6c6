/*
 * Checks what happens when an enemy ship dies: the score, the sound, the camera shake, the hidden
 * ship and the items it drops. EnemyDeath builds a small level in code, places an enemy from a
 * template and lets it start pursuing, and the tests then kill it through Health or by touching a
 * wall. LayerKill reuses that level for each layer case, while the shipped enemies are placed from
 * the game's real content. The Drops fixture leaves the enemy out and drives a Drop component
 * directly, so that counts, positions and slides can be measured alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "enemies/DieEnemy.h"
#include "enemies/Drop.h"
#include "enemies/EnemyAI.h"
#include "level/SpawnPlayer.h"
#include "platform/physics/Collider.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/Rendering.h"
#include "services/ScreenShaker.h"
#include "shared/Health.h"
#include "shared/StatController.h"
#include "ship/Shoot.h"
#include "support/GameGraphs.h"
#include "support/ShippedContent.h"
#include "support/TestGame.h"

using namespace platform;
using game::DieEnemy;
using game::Drop;
using game::DropAble;
using game::EnemyAI;
using game::Health;
using testing_support::TestGame;

namespace {

// The enemy's dieOn mask holds this layer only, so kOtherLayer stands for every layer that must
// not kill it.
constexpr int kWallLayer = 8;
constexpr int kOtherLayer = 9;

// Copies are recognised in the scene by this name, so each template in a test needs its own.
TemplateRef plainTemplate(const char* name) {
    return Template::make(name,
                          [](SceneObject& root) { root.addComponent<SpriteRenderer>().shape = "circle"; });
}

// A level with a HUD score, the named sounds, a shaking camera and the player's ship straight
// above the spot where the enemy is spawned, so that the enemy pursues it with its gun held.
struct EnemyDeath : ::testing::Test {
    TestGame game;
    // The raw pointers here own nothing. They refer to objects in the game's scene and are null
    // until SetUp has run.
    game::StatController* stats = nullptr;
    Text* scoreText = nullptr;
    FollowCamera* camera = nullptr;
    testing_support::SoundBoard sounds;
    SceneObject* enemy = nullptr;
    Health* health = nullptr;
    game::Shoot* gun = nullptr;
    TemplateRef coin = plainTemplate("coin");
    TemplateRef gem = plainTemplate("gem");

    void SetUp() override {
        game.build([&](Scene& s) {
            sounds.addTo(s);
            scoreText = &s.createObject("score").addComponent<Text>();
            stats = &s.createObject("stats").addComponent<game::StatController>();
            stats->scoreText = scoreText;
            SceneObject& cam = s.createObject("camera");
            camera = &cam.addComponent<FollowCamera>();
            cam.addComponent<game::ScreenShaker>();
            SceneObject& player = s.createObject("player");
            player.localPosition = {0, 3, 0};
            player.addComponent<BoxCollider>();
            player.addComponent<Health>();
            // A static, so it outlasts each test. It has to be aimed at this scene's player before
            // the enemy is placed, or the enemy could be left with the player of an earlier test.
            game::SpawnPlayer::player = player;
        });
        game.frames(1);
        // The lists add up to 3 coins and 2 gems, the 5 drops counted in the first test.
        const TemplateRef ship = testing_support::enemyTemplate({.dieOn = LayerMask::of(kWallLayer),
                                                                 .drops = {{coin, 3}, {gem, 2}},
                                                                 .dropTweenTime = 1.0f,
                                                                 .dropDistance = 2.0f,
                                                                 .ai = [](EnemyAI& ai) {
                                                                     ai.speed = 3.0f;
                                                                     ai.rotateAmount = 50.0f;
                                                                     ai.captureAmount = 0;
                                                                     // Two directions are never more than 180 degrees
                                                                     // apart, so the limit leaves room for whatever angle
                                                                     // the enemy has to the player.
                                                                     ai.minimumAngleToShoot = 180;
                                                                 }});
        enemy = &game.scene().copyOf(*ship, {0, 0, 0}, angleAxis(30.0f, {0, 0, 1}));
        health = enemy->findComponent<Health>();
        gun = enemy->findInChildren<game::Shoot>();
        // Gives the enemy time to take up the pursuit and press fire, which the first test asserts
        // before it does any damage.
        game.physicsSteps(2);
    }

    int playCount(const char* sound) const { return sounds.plays(sound); }
};

}  // namespace

TEST_F(EnemyDeath, ScoresTwentyPlaysDieDropsAndShakesTheCameraForAFifthOfASecond) {
    ASSERT_TRUE(gun->hasPressedFire()) << "pursuing with the gun held";
    // The enemy has 100 HP, so one hit kills it. No frame runs before the checks below, so score,
    // sound, shake and drops must all happen within this call.
    health->Damage(100);

    EXPECT_EQ(health->aliveStatus(), Health::State::Dead);
    EXPECT_EQ(stats->sceneScoreAmount, 20);
    EXPECT_EQ(scoreText->text, "SCORE: 20");
    EXPECT_EQ(playCount("die"), 1);
    EXPECT_EQ(camera->noise.amplitudeGain, 2.0f);
    // Drops are put at the top level of the scene, so looking through the roots finds them all.
    int drops = 0;
    for (std::size_t i = 0; i < game.scene().rootCount(); ++i)
        if (game.scene().root(i).name == "coin" || game.scene().root(i).name == "gem") ++drops;
    EXPECT_EQ(drops, 5);

    // The shake lasts 0.2 seconds: at 0.15 it is still at full strength, and at 0.25 it is back to
    // zero.
    game.seconds(0.15);
    EXPECT_EQ(camera->noise.amplitudeGain, 2.0f);
    game.seconds(0.1);
    EXPECT_EQ(camera->noise.amplitudeGain, 0.0f);
}

TEST_F(EnemyDeath, TheDeadShipStaysInTheSceneStillInvisibleAndWithoutCollisionItsGunsAsTheyWere) {
    health->Damage(100);
    // Taken after the death, so any movement in the next ten steps comes from a ship that is
    // already dead.
    const Vec3 where = enemy->position();
    game.physicsSteps(10);

    EXPECT_TRUE(enemy->alive()) << "left in the scene for the wave system to count";
    // The AI component is removed altogether, while the collider and sprite below stay on the ship
    // and are only switched off.
    EXPECT_EQ(enemy->findComponent<EnemyAI>(), nullptr);
    EXPECT_EQ(enemy->position(), where) << "no longer flies";
    EXPECT_FALSE(enemy->findComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(enemy->findComponent<SpriteRenderer>()->enabled());
    EXPECT_TRUE(gun->hasPressedFire()) << "the gun is not released";
}

TEST_F(EnemyDeath, ALaterHitOnTheDeadShipDoesNotScoreAgain) {
    health->Damage(100);
    health->Damage(100);
    EXPECT_EQ(stats->sceneScoreAmount, 20);
    EXPECT_EQ(playCount("die"), 1);
}

// Each shipped enemy, as the waves spawn it: its death scores, plays "die", hides the ship and
// drops every coin of its list, which slide out from where it died.
TEST(ShippedEnemyDeath, EachShippedEnemyScoresHidesAndDropsItsCoins) {
    for (const char* name : {"enemies/Drifter", "enemies/Gunship", "enemies/Warden"}) {
        // A new game for each enemy, so that the score and the sound count start from zero.
        TestGame game;
        testing_support::ShippedContent content(game);
        auto& stats = game.scene().createObject("stats").addComponent<game::StatController>();
        SceneObject& enemy = content.place(name, {4, 2, 0});
        game.frames(1);
        const Drop& drop = *enemy.findComponent<Drop>();
        int listed = 0;
        // An entry without a template drops nothing, so its count is left out of the expected
        // total.
        for (const DropAble& entry : drop.dropAbles) listed += entry.obj ? entry.times : 0;
        // Without this, an enemy with an empty list would pass the final comparison as 0 equals 0.
        ASSERT_GT(listed, 0) << name;

        Health& health = *enemy.findComponent<Health>();
        health.Damage(Health::kMaxHp);
        EXPECT_EQ(health.aliveStatus(), Health::State::Dead) << name;
        EXPECT_EQ(stats.sceneScoreAmount, DieEnemy::kScore) << name;
        EXPECT_EQ(content.plays("die"), 1) << name;
        EXPECT_FALSE(enemy.findComponent<BoxCollider>()->enabled()) << name;
        EXPECT_FALSE(enemy.findComponent<SpriteRenderer>()->enabled()) << name;
        // Runs just past the end of the slide, so the coins are checked at rest.
        game.seconds(drop.tweenTime + 0.1);
        int coins = 0;
        for (std::size_t i = 0; i < game.scene().rootCount(); ++i) {
            const SceneObject& o = game.scene().root(i);
            // Shipped coins are recognised by tag, and roots that have already been destroyed are
            // passed over.
            if (!o.alive() || o.tag != "coin") continue;
            ++coins;
            EXPECT_NE(o.position(), enemy.position()) << name << ": slid out";
        }
        EXPECT_EQ(coins, listed) << name;
    }
}

// ---- the layer kill ----

struct LayerKillCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    int layer;
    bool kills;
};

// SetUp runs again for each case, so both start with a living enemy at full health.
class LayerKill : public EnemyDeath, public ::testing::WithParamInterface<LayerKillCase> {};

TEST_P(LayerKill, TouchingALayerOfTheMaskDestroysTheShipAtOnceAndOthersLeaveItUnharmed) {
    SceneObject& wall = game.scene().createObject("wall");
    wall.setLayer(GetParam().layer);
    // Uses the enemy's current position, since it may have moved during the physics steps in
    // SetUp.
    wall.setPosition(enemy->position());
    wall.addComponent<BoxCollider>().size = {4, 4};
    game.physicsSteps(2);
    if (GetParam().kills) {
        EXPECT_EQ(health->GetHP(), 0);
        EXPECT_EQ(health->aliveStatus(), Health::State::Dead);
        // The wall overlaps the ship for two steps, yet the hit sounds once and the score is
        // counted once.
        EXPECT_EQ(playCount("bullet hit"), 1);
        EXPECT_EQ(stats->sceneScoreAmount, 20);
    } else {
        EXPECT_EQ(health->GetHP(), 100);
        EXPECT_EQ(playCount("bullet hit"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerKill,
                         ::testing::Values(LayerKillCase{"inTheMask", kWallLayer, true},
                                           LayerKillCase{"outsideTheMask", kOtherLayer, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DieEnemyLayers, IsOnLayerTestsTheBitOfTheObjectsLayer) {
    TestGame game;
    SceneObject* o = nullptr;
    game.build([&](Scene& s) { o = &s.createObject("o"); });
    struct Case {
        int layer;
        std::uint32_t mask;
        bool on;
    };
    // Layer n is tested against bit n. Mask 0x21 has bits 5 and 0, so layer 5 is on it. Layer 31
    // needs the top bit: 0x80000000 has only that one, and 0x7FFFFFFF has every bit except it. An
    // empty mask matches no layer.
    for (const Case c : {Case{0, 0x1u, true}, Case{0, 0x2u, false}, Case{5, 0x20u | 0x1u, true},
                         Case{31, 0x80000000u, true}, Case{31, 0x7FFFFFFFu, false}, Case{7, 0u, false}}) {
        o->setLayer(c.layer);
        EXPECT_EQ(DieEnemy::IsOnLayer(*o, {c.mask}), c.on) << "layer " << c.layer << " mask " << c.mask;
    }
}

// ---- drops ----

struct Drops : ::testing::Test {
    TestGame game;
    SceneObject* ship = nullptr;
    Drop* drop = nullptr;

    // Takes the place of SetUp because each test picks its own list and distance. It must be
    // called first, as ship and drop are null until then.
    void start(std::vector<DropAble> list, float maxDistance) {
        game.build([&](Scene& s) {
            ship = &s.createObject("ship");
            // Off the origin and turned by 45 degrees, so a copy made at the origin, or one that
            // took over the ship's rotation, would be noticed.
            ship->localPosition = {5, -2, 0};
            ship->localRotation = angleAxis(45.0f, {0, 0, 1});
            drop = &ship->addComponent<Drop>();
            drop->dropAbles = std::move(list);
            drop->tweenTime = 1.0f;
            drop->maxDistance = maxDistance;
        });
        game.frames(1);
    }
    // Returns the living roots other than the ship, in root order. The ship is compared by address
    // only and never dereferenced, so this also works after it has been destroyed.
    std::vector<SceneObject*> dropped() {
        std::vector<SceneObject*> out;
        for (std::size_t i = 0; i < game.engine.activeScene().rootCount(); ++i)
            if (SceneObject& o = game.engine.activeScene().root(i); o.alive() && &o != ship)
                out.push_back(&o);
        return out;
    }
};

TEST_F(Drops, EachEntryInOrderMakesItsCopiesAtTheShipAtTheTopLevelUnrotated) {
    // Only the first and fourth entries yield copies, 3 + 1 = 4. A missing template, a count of
    // zero and a negative count are each skipped without stopping the entries that follow.
    start({{plainTemplate("coin"), 3},
           {nullptr, 2},
           {plainTemplate("none"), 0},
           {plainTemplate("gem"), 1},
           {plainTemplate("negative"), -2}},
          1.0f);
    drop->DropStuff();
    const auto copies = dropped();
    ASSERT_EQ(copies.size(), 4u);
    const char* names[] = {"coin", "coin", "coin", "gem"};
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i]->name, names[i]);
        EXPECT_EQ(copies[i]->parent(), nullptr);
        EXPECT_EQ(copies[i]->position(), Vec3(5, -2, 0));
        EXPECT_EQ(copies[i]->rotation(), identityRotation());
    }
}

TEST_F(Drops, SlideLinearlyToAPointUpAndToTheRightWithinTheDistanceOnEachAxis) {
    start({{plainTemplate("coin"), 300}}, 2.0f);
    std::vector<Vec2> offsets;
    // Each copy's offset is the one drawn for it; read it as the copies are made.
    for (int i = 0; i < 300; ++i) {
        // Replaces the 300 given to start. One copy per call lets the test read randomVector
        // before the next draw overwrites it, and with no frame in between all 300 slides start
        // together.
        drop->dropAbles[0].times = 1;
        drop->DropStuff();
        offsets.push_back(drop->randomVector);
    }
    game.seconds(0.5);
    const auto copies = dropped();
    ASSERT_EQ(copies.size(), offsets.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        // Halfway through a one-second linear slide a copy has covered half its offset: an offset
        // of (2, 1) puts it at (6, -1.5). The copies and offsets pair up by index, so this relies
        // on roots keeping the order of creation.
        const Vec2 halfway = Vec2(5, -2) + offsets[i] * 0.5f;
        EXPECT_NEAR(copies[i]->position().x, halfway.x, 1e-3f);
        EXPECT_NEAR(copies[i]->position().y, halfway.y, 1e-3f);
    }
    // Brings the total to 1.1 seconds, past the end of the slide, so each copy should rest at its
    // full offset.
    game.seconds(0.6);
    int lowX = 0, highX = 0, lowY = 0, highY = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const Vec3 p = copies[i]->position();
        EXPECT_NEAR(p.x, 5 + offsets[i].x, 1e-4f);
        EXPECT_NEAR(p.y, -2 + offsets[i].y, 1e-4f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_GE(offsets[i].x, 0.0f);
        EXPECT_LE(offsets[i].x, 2.0f);
        EXPECT_GE(offsets[i].y, 0.0f);
        EXPECT_LE(offsets[i].y, 2.0f);
        // Each comparison adds 0 or 1. The outer quarters of the range from 0 to 2 should each
        // catch about 75 of 300 even draws, so the limit of 40 leaves ample room for chance.
        lowX += offsets[i].x < 0.5f;
        highX += offsets[i].x > 1.5f;
        lowY += offsets[i].y < 0.5f;
        highY += offsets[i].y > 1.5f;
    }
    // Spread over the whole range, not bunched at one end.
    EXPECT_GT(lowX, 40);
    EXPECT_GT(highX, 40);
    EXPECT_GT(lowY, 40);
    EXPECT_GT(highY, 40);
}

TEST_F(Drops, WithNoDistanceEveryDropStaysAtTheShip) {
    // A maximum of 0 leaves an offset of zero as the only possible draw, and 1.5 seconds outlasts
    // the slide.
    start({{plainTemplate("coin"), 3}}, 0.0f);
    drop->DropStuff();
    game.seconds(1.5);
    for (SceneObject* copy : dropped()) EXPECT_EQ(copy->position(), Vec3(5, -2, 0));
}

TEST_F(Drops, TheCopiesOutliveTheShip) {
    start({{plainTemplate("coin"), 2}}, 1.0f);
    drop->DropStuff();
    // The ship goes before any frame has run, so the whole slide takes place without it and cannot
    // depend on the Drop component that began it.
    ship->destroy();
    game.seconds(1.5);
    const auto copies = dropped();
    ASSERT_EQ(copies.size(), 2u);
    for (SceneObject* copy : copies) EXPECT_NE(copy->position(), Vec3(5, -2, 0)) << "their slides ran on";
}
