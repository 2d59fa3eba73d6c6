// The enemies as the game ships them, loaded from content/.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "level/SpawnPlayer.h"
#include "shared/Health.h"
#include "ship/Shoot.h"
#include "support/ShippedContent.h"

using namespace platform;
using testing_support::ShippedContent;
using testing_support::TestGame;

// Every enemy's guns fire warm shots, told apart from the player's. A dying ship leaves its guns
// as they were, trigger held or not, and a held gun goes on firing until it is switched off:
// every enemy switches its guns off as it dies, or it would go on shooting from where it died,
// unseen.
TEST(ShippedEnemies, FireWarmShotsAndStopFiringWhenTheyDie) {
    for (const char* name : {"enemies/Drifter", "enemies/Gunship", "enemies/Warden"}) {
        SCOPED_TRACE(name);
        TestGame game;
        ShippedContent content{game};
        SceneObject& ship = content.place("ships/Falcon", {0, 0, 0});
        game::SpawnPlayer::player = ship;
        SceneObject& enemy = content.place(name, {0, -6, 0});  // facing up, at the ship
        std::vector<game::Shoot*> guns;
        enemy.findAllInChildren(guns);
        ASSERT_FALSE(guns.empty());
        // Its shots are drawn in a warm colour of their own, never in the projectile's cool one
        // that the player's guns fire.
        for (const game::Shoot* gun : guns) {
            EXPECT_EQ(gun->shotColor.a, 1.0f) << gun->object().name;
            EXPECT_GT(gun->shotColor.r, gun->shotColor.b) << gun->object().name;
        }
        // Killed while it fires at the ship, every trigger held.
        auto held = [&] {
            return std::all_of(guns.begin(), guns.end(), [](auto* g) { return g->hasPressedFire(); });
        };
        for (int step = 0; step < 250 && !(held() && content.plays("shoot") > 0); ++step)
            game.physicsSteps(1);
        ASSERT_TRUE(held()) << "it fires at the ship in front of it";
        const int whileAlive = content.plays("shoot");

        enemy.findComponent<game::Health>()->Damage(1000);
        game.seconds(3.0);
        EXPECT_EQ(content.plays("shoot"), whileAlive) << "no shot after its death";
    }
}
