// The shipped blocks against the shipped ships and enemies: what the field does in the game as it
// ships, loaded from content/.
#include <gtest/gtest.h>

#include "platform/physics/Physics.h"
#include "platform/view/Rendering.h"
#include "shared/Health.h"
#include "shared/PlayerShip.h"
#include "ship/PlayerMovement.h"
#include "support/ShippedContent.h"

using namespace platform;
using testing_support::ShippedContent;
using testing_support::TestGame;

namespace {

struct ShippedBlocks : ::testing::Test {
    TestGame game;
    // Built from `game`, so it must stay declared after it: members are initialised in order of
    // declaration.
    ShippedContent content{game};

    /// Puts `ship` onto `block` and delivers the contacts of one physics step.
    void touch(SceneObject& ship, SceneObject& block) {
        ship.setPosition(block.position());
        game.physicsSteps(1);
    }
};

}  // namespace

TEST_F(ShippedBlocks, TheExplosiveBlocksBlastBreaksAnEnemyShipBesideItAndShakesTheView) {
    SceneObject& explosive = content.place("blocks/Explosive", {0, 0, 0});
    SceneObject& drifter = content.place("enemies/Drifter", {1.5f, 0, 0});
    game.frames(1);
    auto& enemy = *drifter.findComponent<game::Health>();
    // Makes sure the enemy was alive beforehand, or the zero after the blast would prove nothing.
    ASSERT_GT(enemy.GetHP(), 0);

    explosive.findComponent<game::Health>()->Damage(100);
    EXPECT_EQ(enemy.GetHP(), 0) << "enemies are within the blast's reach";
    EXPECT_EQ(enemy.aliveStatus(), game::Health::State::Dead);
    // Read straight after Damage(), with no frame between, so the shake has to begin within that
    // call.
    EXPECT_FLOAT_EQ(content.camera().noise.amplitudeGain, 2.0f) << "the blast shakes the view";
    game.seconds(0.25);
    EXPECT_FLOAT_EQ(content.camera().noise.amplitudeGain, 0.0f) << "for a fifth of a second";
}

TEST_F(ShippedBlocks, TheShipSmashesDebrisOnlyWhenDashingPowersUpAndSetsOffExplosives) {
    SceneObject& ship = content.place("ships/Falcon", {0, -20, 0});
    SceneObject& debris = content.place("blocks/Debris", {-10, 0, 0});
    SceneObject& power = content.place("blocks/FirePower", {0, 10, 0});
    SceneObject& explosive = content.place("blocks/Explosive", {10, 0, 0});
    game.frames(1);

    auto& movement = *ship.findComponent<game::PlayerMovement>();
    touch(ship, debris);
    EXPECT_EQ(content.plays("break block"), 0) << "a ship that does not dash bounces off debris";
    // Leaves the debris and runs a step without contact, so that the next touch counts as a new
    // one and not as the old one going on.
    ship.setPosition({0, -20, 0});
    game.physicsSteps(1);
    movement.StartMovement();
    movement.Dash();
    touch(ship, debris);
    // The sound counts run on through the test: none from the bounce, two from the smash, and a
    // third from the power-up block below.
    EXPECT_EQ(content.plays("break block"), 2) << "the smash's, then the block's own as it breaks";
    EXPECT_EQ(debris.findComponent<game::Health>()->GetHP(), 0);

    touch(ship, power);
    EXPECT_EQ(content.plays("powerup"), 1);
    EXPECT_EQ(content.plays("break block"), 3) << "the power-up block breaks as it is taken";

    touch(ship, explosive);
    EXPECT_EQ(content.plays("explosion"), 2) << "the touch's, then the block's own as it blows up";
    EXPECT_EQ(explosive.findComponent<game::Health>()->aliveStatus(), game::Health::State::Dead);
    // touch() has set the ship on the very centre of the blast, so it cannot be out of reach.
    EXPECT_EQ(ship.findComponent<game::Health>()->GetHP(), 0) << "and its blast takes the ship with it";
}

TEST_F(ShippedBlocks, AnExplosiveShowsItsBlastAsARingWhileTheShipIsNearUntilItGoesOff) {
    SceneObject& ship = content.place("ships/Falcon", {40, 0, 0});
    SceneObject& explosive = content.place("blocks/Explosive", {10, 0, 0});
    // Makes this ship the current player ship before the first frame, as the ring is judged by the
    // distance to it.
    game::PlayerShip::current = platform::ObjectRef(ship);
    game.frames(1);
    auto& ring = *explosive.findChild("Reach")->findComponent<platform::SpriteRenderer>();
    EXPECT_FALSE(ring.enabled()) << "far from the ship";
    // The drawn width is the sprite's size times its world scale. It must equal the blast's
    // diameter, twice the reach of 3.
    EXPECT_FLOAT_EQ(ring.size.x * ring.object().worldScale().x, 6.0f) << "as wide as the blast";

    // The block stands at x = 10 and the limit is 3 + 6 = 9 units. x = 20 is 10 away and hidden,
    // 18.5 is 8.5 away and shown, 12 is 2 away and shown, and 30 is 20 away and hidden again.
    struct Case {
        float x;
        bool shown;
    };
    // The blast reaches 3 units; the ring shows from 6 units beyond its edge.
    for (const Case c : {Case{20.0f, false}, Case{18.5f, true}, Case{12.0f, true}, Case{30.0f, false}}) {
        ship.setPosition({c.x, 0, 0});
        game.frames(2);
        EXPECT_EQ(ring.enabled(), c.shown) << "ship at x = " << c.x;
    }
    // Back to 4 units away and left there, so that only the explosion can account for the ring
    // going out.
    ship.setPosition({14, 0, 0});
    game.frames(2);
    ASSERT_TRUE(ring.enabled());
    explosive.findComponent<game::Health>()->Damage(100);
    game.frames(2);
    EXPECT_FALSE(ring.enabled()) << "gone off: no more warning";
}
