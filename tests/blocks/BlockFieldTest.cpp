// The block field and the blocks' own ends: placement, explosions and the ship-side handlers.
#include <gtest/gtest.h>

#include "blocks/BlockGenerator.h"
#include "blocks/Boom.h"
#include "blocks/DestroyBlock.h"
#include "blocks/SpeedBlock.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/view/Rendering.h"
#include "shared/Health.h"
#include "ship/PlayerMovement.h"
#include "support/GameGraphs.h"
#include "support/TestGame.h"

using namespace platform;
using namespace game;
using testing_support::TestGame;

namespace {

TemplateRef crate(const char* name = "crate") {
    return Template::make(name, [](SceneObject& root) { root.addComponent<SpriteRenderer>(); });
}

// Puts one generator on an object named "field", runs a frame so that it fills, and returns the
// children's positions in child order. TheDrawsComeInOrderXSideYThenTheTurn relies on that order
// being the order of the random draws.
std::vector<Vec3> placed(TestGame& game, std::vector<Block> blocks, int threshold, int range) {
    game.build([&](Scene& s) {
        auto& generator = s.createObject("field").addComponent<BlockGenerator>();
        generator.blocks = std::move(blocks);
        generator.threshold = threshold;
        generator.range = range;
    });
    game.frames(1);
    std::vector<Vec3> positions;
    SceneObject& field = *game.scene().find("field");
    for (std::size_t i = 0; i < field.childCount(); ++i) positions.push_back(field.child(i).position());
    return positions;
}

}  // namespace

TEST(BlockField, WholeNumbersInTheSquareAndNoneInTheFreeCentre) {
    TestGame game;
    // The third kind has a count of 0 and must add nothing, so the total is 255 + 255 + 0 = 510.
    const auto positions = placed(game, {{crate(), 255}, {crate("b"), 255}, {crate("c"), 0}}, 2, 5);
    ASSERT_EQ(positions.size(), 510u) << "255 of each of the first two kinds, none of the third";
    bool edgeOfBandOutsideIt = false;
    for (const Vec3& p : positions) {
        ASSERT_EQ(p.x, std::round(p.x));
        ASSERT_EQ(p.y, std::round(p.y));
        ASSERT_GE(p.x, -5);
        // The upper end of the integer range is excluded: a range of 5 gives whole numbers from -5
        // to 4, never 5.
        ASSERT_LE(p.x, 4);
        ASSERT_GE(p.y, -5);
        ASSERT_LE(p.y, 4);
        // With a threshold of 2 the band holds x = -1, 0 and 1. There y comes either from 2 to 4
        // or from -5 to -3, because the upper end of each draw is excluded, so the free part runs
        // from -2 to 1 and is not symmetrical.
        ASSERT_FALSE(p.x >= -1 && p.x <= 1 && p.y >= -2 && p.y <= 1) << p.x << ", " << p.y;
        // x of exactly +-threshold lies outside the band, so its y may be anywhere.
        if (std::abs(p.x) == 2 && std::abs(p.y) < 2) edgeOfBandOutsideIt = true;
    }
    // About a fifth of the blocks land on x = -2 or 2, and three in ten of those on y = -1, 0 or
    // 1, so some 30 of the 510 should set the flag.
    EXPECT_TRUE(edgeOfBandOutsideIt);
}

TEST(BlockField, TheDrawsComeInOrderXSideYThenTheTurn) {
    TestGame game;
    // The test makes the draws itself, then seeds again with the same number before the generator
    // runs. Any draw added, dropped or moved in the generator shifts every later value, so this
    // pins the order as well as the results.
    Random::seed(77);
    std::vector<std::pair<Vec2, float>> expected;
    for (int i = 0; i < 40; ++i) {
        const int x = Random::range(-5, 5);
        // Only a block inside the band spends a draw on choosing its side: 1 gives y from 2 to 4,
        // and 0 gives y from -5 to -3. Such a block uses four draws with its turn, any other block
        // three.
        int y = (x > -2 && x < 2) ? (Random::range(0, 2) == 1 ? Random::range(2, 5) : Random::range(-5, -2))
                                  : Random::range(-5, 5);
        // The turn is the last draw of each block. Its float bounds pick the overload for real
        // numbers, unlike the whole-number draws above.
        expected.push_back({Vec2(x, y), Random::range(0.0f, 360.0f)});
    }
    Random::seed(77);
    const auto positions = placed(game, {{crate(), 40}}, 2, 5);
    SceneObject& field = *game.scene().find("field");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Vec2(positions[i]), expected[i].first) << i;
        // The angle is read back from a rotation, which costs some precision, hence the tolerance.
        // The positions are whole numbers and are compared exactly.
        EXPECT_NEAR(toEulerDegrees(field.child(i).rotation()).z, expected[i].second, 0.01f) << i;
    }
}

namespace {

// An explosive block among damageable targets at chosen distances.
struct Blast : ::testing::Test {
    TestGame game;
    // A plain pointer that dangles once the block has gone, so the tests look the block up by name
    // after that point.
    SceneObject* bomb = nullptr;
    // In the order of the distances given to start(), not sorted by nearness.
    std::vector<Health*> targets;

    // Builds the bomb at the origin with 30 hit points and lines the targets up along x, each with
    // 100 hit points and a block's death of its own. Two frames run before it returns, so the
    // tests begin with a settled scene.
    void start(std::vector<float> targetDistances, float radius = 3.0f) {
        game.build([&](Scene& s) {
            bomb = &s.createObject("bomb");
            bomb->tag = "boomBlock";
            bomb->addComponent<SpriteRenderer>();
            bomb->addComponent<BoxCollider>().isTrigger = true;
            bomb->addComponent<Health>().hp = 30;
            auto& effect = s.createObject("effect", bomb).addComponent<Particles>();
            // Kept silent at the start, so that an effect found playing later must have been
            // started by the blast.
            effect.playOnAwake = false;
            // The bomb stays in the scene for this half second after it dies, which lets the tests
            // inspect it; 0.6 s later it must be gone.
            effect.duration = 0.5f;
            auto& boom = bomb->addComponent<Boom>();
            boom.blastRadius = radius;
            boom.blastParticle = &effect;
            for (float d : targetDistances) {
                auto& target = s.createObject("target");
                target.localPosition = Vec3(d, 0, 0);
                target.addComponent<CircleCollider>().isTrigger = true;
                target.addComponent<SpriteRenderer>();
                auto& health = target.addComponent<Health>();
                health.hp = 100;
                target.addComponent<DestroyBlock>();
                targets.push_back(&health);
            }
        });
        game.frames(2);
    }
};

}  // namespace

TEST_F(Blast, DamagesOnlyTheFirstDamageableObjectInRangeAndNeverItself) {
    // The nearest target is deliberately not the first one created: 1.0 stands at index 1. With a
    // radius of 3 the first three are in reach and the one at 8 is not.
    start({2.0f, 1.0f, 2.5f, 8.0f});
    // 100 damage against 30 hit points kills the bomb, and the blast runs inside this call. The
    // checks up to the wait therefore need no frame, and the victim can still be read through its
    // pointer.
    bomb->findComponent<Health>()->Damage(100);
    EXPECT_TRUE(bomb->findComponent<Boom>()->isDead());
    int hit = 0;
    for (Health* t : targets) hit += t->GetHP() < 100;
    EXPECT_EQ(hit, 1) << "one victim, not every object in the circle";
    EXPECT_EQ(targets[1]->GetHP(), 0) << "the nearest one";
    EXPECT_FALSE(bomb->findComponent<BoxCollider>()->enabled());
    game.seconds(0.6);
    EXPECT_EQ(game.scene().find("bomb"), nullptr) << "the block breaks after its effect";
}

TEST_F(Blast, WithNothingInRangeItStillBreaks) {
    start({8.0f});
    bomb->findComponent<Health>()->Damage(100);
    // isDead() tells whether the blast found a victim, not whether the block itself has died. Here
    // it stays false although the bomb is out of hit points and breaks up as usual.
    EXPECT_FALSE(bomb->findComponent<Boom>()->isDead()) << "nothing was blasted";
    EXPECT_EQ(targets[0]->GetHP(), 100);
    EXPECT_TRUE(bomb->findChild("effect")->findComponent<Particles>()->isPlaying());
    game.seconds(0.6);
    EXPECT_EQ(game.scene().find("bomb"), nullptr);
}

TEST_F(Blast, AnExplosiveBlockBlastedByAnotherExplodesInTurn) {
    // No targets, so the second block is the only other thing the first blast can damage.
    start({});
    SceneObject& second = game.scene().createObject("second");
    // 1.5 units is well within the first bomb's radius of 3.
    second.localPosition = Vec3(1.5f, 0, 0);
    second.addComponent<SpriteRenderer>();
    second.addComponent<BoxCollider>().isTrigger = true;
    second.addComponent<Health>().hp = 30;
    second.addComponent<Boom>();
    game.frames(2);
    bomb->findComponent<Health>()->Damage(100);
    // No frame runs between the damage and these checks, so the whole chain must finish within the
    // one Damage() call.
    EXPECT_EQ(second.findComponent<Health>()->aliveStatus(), Health::State::Dead);
    EXPECT_TRUE(second.findComponent<Boom>()->isDead()) << "its own blast ran inside the first one's";
    EXPECT_FALSE(second.findComponent<BoxCollider>()->enabled());
}

namespace {

// The ship's handlers meeting tagged blocks.
struct Smash : ::testing::Test {
    TestGame game;
    SceneObject* ship = nullptr;
    PlayerMovement* movement = nullptr;

    // Makes a trigger block with 50 hit points that ends either in a blast or in a plain break.
    // The returned reference is good only while the block lives, so tests that expect it to vanish
    // wrap it in a Handle.
    Health& block(const char* tag, Vec3 at, bool explosive = false) {
        auto& b = game.scene().createObject(tag);
        b.tag = tag;
        b.localPosition = at;
        b.addComponent<SpriteRenderer>();
        b.addComponent<BoxCollider>().isTrigger = true;
        auto& health = b.addComponent<Health>();
        health.hp = 50;
        if (explosive)
            b.addComponent<Boom>().blastRadius = 0.1f;
        else
            b.addComponent<DestroyBlock>();
        return health;
    }
    void start() {
        game.build([&](Scene& s) {
            // The ship is kinematic and starts at y = -10, away from the blocks at y = 0, so it
            // meets them only where touch() puts it. The dash time of 1 s outlasts the physics
            // step in which a dashing ship meets a block.
            ship = &s.copyOf(*testing_support::shipTemplate(
                {.position = {0, -10}, .body = BodyType::Kinematic, .dashTime = 1.0f}));
            movement = ship->findComponent<PlayerMovement>();
            ship->findComponent<SpeedBlock>()->speedTime = 5.0f;
        });
        game.frames(1);
    }
    // Moves the ship straight onto the spot and runs one physics step. A block without an effect
    // that breaks on this contact has already left the scene when the call returns.
    void touch(Vec3 at) {
        ship->setPosition(at);
        game.physicsSteps(1);
    }
};

}  // namespace

TEST_F(Smash, ADebrisBlockBreaksOnlyUnderADashingShip) {
    start();
    Health& first = block("debrisBlock", Vec3(5, 0, 0));
    // The second block is expected to go, and a Handle compares equal to null after that; the
    // first must survive, so a plain reference will do.
    Handle<Health> second(block("debrisBlock", Vec3(-5, 0, 0)));
    game.frames(1);
    touch(Vec3(5, 0, 0));
    EXPECT_EQ(first.GetHP(), 50) << "no dash, no boost: nothing happens";
    movement->StartMovement();
    movement->Dash();
    touch(Vec3(-5, 0, 0));
    EXPECT_TRUE(second == nullptr) << "smashed: 100 damage, and the block broke and went";
}

TEST_F(Smash, DuringASpeedBoostTheShipSmashesWhateverItTouches) {
    start();
    Handle<Health> enemy(block("enemy", Vec3(5, 0, 0)));
    Handle<Health> speedBlock(block("speedBlock", Vec3(-5, 0, 0)));
    game.frames(1);
    // The speed block comes first. Its boost lasts 5 s here, so the enemy is met while it still
    // runs.
    touch(Vec3(-5, 0, 0));
    ASSERT_TRUE(ship->findComponent<SpeedBlock>()->speedExec());
    touch(Vec3(5, 0, 0));
    EXPECT_TRUE(enemy == nullptr) << "any damageable thing, whatever its tag";
}

TEST_F(Smash, TouchingAnExplosiveBlockSetsItOff) {
    start();
    Handle<Health> bomb(block("boomBlock", Vec3(5, 0, 0), true));
    Health& rock = block("rock", Vec3(-5, 0, 0));
    game.frames(1);
    touch(Vec3(-5, 0, 0));
    EXPECT_EQ(rock.GetHP(), 50) << "other tags do nothing";
    ship->setPosition(Vec3(5, 0, 0));
    // The step and its contacts are run by hand instead of through touch(), which would go on to
    // remove the block. This stops at the moment when the bomb is dead but still in the scene.
    game.scene().system<platform::PhysicsWorld>().step(0.02f);
    game.scene().system<platform::PhysicsWorld>().deliverContacts();
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bomb->aliveStatus(), Health::State::Dead);
    EXPECT_FALSE(bomb->object().findComponent<BoxCollider>()->enabled()) << "it is breaking up";
    game.frames(1);
    EXPECT_TRUE(bomb == nullptr) << "an effect of no duration: gone at the end of the frame";
}
