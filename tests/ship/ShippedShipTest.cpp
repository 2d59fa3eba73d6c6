// The shipped ships as the game ships them, loaded from content/.
#include <gtest/gtest.h>

#include "shared/Health.h"
#include "support/ShippedContent.h"

using namespace platform;
using testing_support::ShippedContent;
using testing_support::TestGame;

TEST(ShippedShip, ItsDeathPlaysDieAndShakesTheViewForAFifthOfASecond) {
    TestGame game;
    ShippedContent content(game);
    SceneObject& ship = content.place("ships/Falcon", {0, 0, 0});
    game.frames(1);
    ship.getComponent<game::Health>()->Damage(100);
    EXPECT_EQ(content.plays("die"), 1);
    EXPECT_FLOAT_EQ(content.camera().noise.amplitudeGain, 2.0f);
    game.seconds(0.1);
    EXPECT_FLOAT_EQ(content.camera().noise.amplitudeGain, 2.0f);
    game.seconds(0.15);
    EXPECT_FLOAT_EQ(content.camera().noise.amplitudeGain, 0.0f);
}
