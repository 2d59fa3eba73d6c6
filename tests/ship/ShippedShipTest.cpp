// The shipped ships as the game ships them, loaded from content/.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "blocks/FirePowerBlock.h"
#include "shared/Health.h"
#include "ship/Shoot.h"
#include "support/ShippedContent.h"

using namespace platform;
using testing_support::ShippedContent;
using testing_support::TestGame;

TEST(ShippedShip, ItsDeathPlaysDieAndShakesTheViewForAFifthOfASecond) {
    TestGame game;
    ShippedContent content(game);
    SceneObject& ship = content.place("ships/Falcon", {0, 0, 0});
    game.frames(1);
    ship.findComponent<game::Health>()->Damage(100);
    EXPECT_EQ(content.plays("die"), 1);
    EXPECT_FLOAT_EQ(content.camera().noise.amplitudeGain, 2.0f);
    game.seconds(0.1);
    EXPECT_FLOAT_EQ(content.camera().noise.amplitudeGain, 2.0f);
    game.seconds(0.15);
    EXPECT_FLOAT_EQ(content.camera().noise.amplitudeGain, 0.0f);
}

// A fire-power block lifts every gun to the ship's boosted rate; afterwards each gun fires at its
// own rate again, so that the heavy ship's nose gun stays faster than its wing guns.
TEST(ShippedShip, EveryGunGoesBackToItsOwnRateAfterAFirePowerBoost) {
    for (const char* name : {"ships/Falcon", "ships/Viper", "ships/Titan"}) {
        TestGame game;
        ShippedContent content(game);
        SceneObject& ship = content.place(name, {0, 0, 0});
        game.frames(1);
        std::vector<game::Shoot*> guns;
        ship.findAllInChildren<game::Shoot>(guns);
        ASSERT_FALSE(guns.empty()) << name;
        std::vector<int> own;
        for (const game::Shoot* gun : guns) own.push_back(gun->fireRate);
        const auto* power = ship.findComponent<game::FirePowerBlock>();
        ASSERT_NE(power, nullptr) << name;
        content.place("blocks/FirePower", {0, 0, 0});
        game.seconds(0.1);
        for (std::size_t i = 0; i < guns.size(); ++i)
            EXPECT_EQ(guns[i]->fireRate, std::max(own[i], power->maxFireRate)) << name << " gun " << i;
        game.seconds(power->time + 0.1);
        for (std::size_t i = 0; i < guns.size(); ++i)
            EXPECT_EQ(guns[i]->fireRate, own[i]) << name << " gun " << i << " after the boost";
    }
}
