/*
 * Puts tagged blocks on the ship and checks what its power-up handlers change: fire rates, hit
 * points, the status label and the sound count. The fixture links two of the handlers to one label
 * and collects the guns once for the tests to read. touch() creates a block on the ship, runs one
 * physics step so that the contact reaches the handlers, and returns a handle that may outlive the
 * block. Boosts that end by themselves are followed by letting game time pass.
 */
#include <gtest/gtest.h>

#include "blocks/DestroyBlock.h"
#include "blocks/FirePowerBlock.h"
#include "blocks/HeartBlock.h"
#include "blocks/StatusText.h"
#include "ship/ShipScene.h"
#include "support/TestGame.h"

using namespace ship_test;
using game::FirePowerBlock;
using game::Health;
using game::HeartBlock;
using game::Shoot;
using testing_support::TestGame;

namespace {

struct PowerUpTest : ::testing::Test {
    TestGame game;
    SoundBoard sounds;
    SceneObject* ship = nullptr;
    Text* label = nullptr;
    std::vector<Shoot*> guns;  // active ones first, the inactive one last

    void SetUp() override {
        ship = &startShipLevel(game, sounds, [&](Scene& s) {
            auto& status = s.createObject("status");
            label = &status.addComponent<Text>();
            status.addComponent<game::StatusText>();
        });
        auto* status = game.scene().find("status")->findComponent<game::StatusText>();
        ship->findComponent<FirePowerBlock>()->statusTextScript = status;
        ship->findComponent<HeartBlock>()->statusTextScript = status;
        // The flag takes in inactive guns too, which is why this list has three entries while the
        // handler's own shootInstances() has two.
        ship->findAllInChildren<Shoot>(guns, true);
    }
    /// A block of `tag` on the ship, with 100 hit points and a plain block's death.
    ObjectRef touch(const std::string& tag) {
        // The block appears right at the ship's position, so the very next physics step finds the
        // two overlapping.
        SceneObject& block = addTarget(game.scene(), Vec2(ship->position()), kBlockLayer, tag, 100);
        block.addComponent<game::DestroyBlock>();
        Particles& effect = block.addComponent<Particles>();
        effect.playOnAwake = false;
        effect.duration = 0.5f;  // the block goes when its break effect has run
        ObjectRef handle = block;
        game.physicsSteps(1);
        return handle;
    }
    std::vector<int> fireRates() const {
        std::vector<int> rates;
        for (Shoot* gun : guns) rates.push_back(gun->fireRate);
        return rates;
    }
    Health& health() { return *ship->findComponent<Health>(); }
};

}  // namespace

TEST_F(PowerUpTest, FirePowerRaisesTheActiveGunsForItsTimeThenSetsTheLowerRate) {
    ASSERT_EQ(guns.size(), 3u);
    EXPECT_EQ(ship->findComponent<FirePowerBlock>()->shootInstances().size(), 2u);
    ObjectRef block = touch("firePowerBlock");
    EXPECT_EQ(sounds.plays("powerup"), 1);
    EXPECT_EQ(block->findComponent<Health>()->hp, 0) << "the block takes 100 damage";
    EXPECT_EQ(fireRates(), (std::vector<int>{30, 30, 10})) << "a gun inactive at the start is never boosted";
    EXPECT_EQ(label->text, "FIREPOWER +");
    game.seconds(4.9);
    EXPECT_EQ(fireRates(), (std::vector<int>{30, 30, 10}));
    // 4.9 s and 0.2 s bracket the end of the 5 s boost. The guns began at 10, so the 12 found now
    // is a value set at the end, not the old rate restored.
    game.seconds(0.2);
    EXPECT_EQ(fireRates(), (std::vector<int>{12, 12, 10})) << "the lower rate, whatever the rate before";
    game.seconds(1.0);
    EXPECT_EQ(block, nullptr) << "the block broke";
}

TEST_F(PowerUpTest, ASecondFirePowerBlockDoesNotExtendTheFirstBoost) {
    touch("firePowerBlock");
    game.seconds(1.0);
    touch("firePowerBlock");
    EXPECT_EQ(sounds.plays("powerup"), 2);
    // The second block was taken at 1 s, so this stops at 4.9 s, just before the first boost ends.
    // The next 0.2 s passes 5 s, and the rate falls although the second boost has a second left.
    game.seconds(3.9);
    EXPECT_EQ(guns[0]->fireRate, 30);
    game.seconds(0.2);
    EXPECT_EQ(guns[0]->fireRate, 12) << "5 s after the first contact";
    // A rate set by hand as a marker. The second boost ends near 6 s and the clock reaches 6.1 s,
    // so 12 replacing 40 shows that it has an end of its own.
    guns[0]->fireRate = 40;
    game.seconds(1.0);
    EXPECT_EQ(guns[0]->fireRate, 12) << "and the second boost lowers them again at its own end";
}

TEST_F(PowerUpTest, AHeartRestoresThirtyHitPointsUpToTheCap) {
    struct Case {
        int before, after;
    };
    // 40 + 30 is 70; 85 + 30 would be 115 and stops at 100. At full health nothing is gained, yet
    // the block is still used up with its sound and text.
    for (const Case& c : {Case{40, 70}, Case{85, 100}, Case{100, 100}}) {
        health().hp = c.before;
        const int sounded = sounds.plays("powerup");
        // Cleared in each round, so that the text of the round before cannot satisfy the check.
        label->text.clear();
        ObjectRef block = touch("heartBlock");
        EXPECT_EQ(health().hp, c.after) << c.before;
        EXPECT_EQ(sounds.plays("powerup"), sounded + 1);
        EXPECT_EQ(label->text, "HEALTH +");
        EXPECT_EQ(block->findComponent<Health>()->hp, 0);
    }
}

TEST_F(PowerUpTest, EachHandlerAnswersOnlyToItsOwnTag) {
    health().hp = 50;
    // ("speedBlock" is the speed power-up's own tag: the ship's SpeedBlock answers it.)
    for (const char* tag : {"coinBlock", "debrisBlock", "shieldBlock", ""}) {
        ObjectRef block = touch(tag);
        EXPECT_EQ(block->findComponent<Health>()->hp, 100) << tag;
    }
    EXPECT_EQ(sounds.plays("powerup"), 0);
    EXPECT_EQ(health().hp, 50);
    EXPECT_EQ(fireRates(), (std::vector<int>{10, 10, 10}));
}

TEST_F(PowerUpTest, ATaggedBlockWithoutHitPointsGrantsItsPowerOnEveryNewContact) {
    health().hp = 10;
    // No hit points are given, so taking the heart does not use it up and the same block can be
    // met again.
    SceneObject& heart = addTarget(game.scene(), Vec2(ship->position()), kBlockLayer, "heartBlock");
    game.physicsSteps(1);
    EXPECT_EQ(health().hp, 40);
    // A step with the heart switched off ends the contact. Switching it back on makes a new one,
    // which grants another 30: 10, then 40, then 70.
    heart.setSwitchedOn(false);
    game.physicsSteps(1);
    heart.setSwitchedOn(true);
    game.physicsSteps(1);
    EXPECT_EQ(health().hp, 70);
}
