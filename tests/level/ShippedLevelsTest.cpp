// The levels as the game ships them. With nobody at the controls the ship flies straight on from
// its start when the dialogue lets it go, and the lane ahead of it must be clear, so a new player
// who has not yet found the joystick is not killed in their first seconds; nor may the first
// wave arrive on top of the ship or from behind it. Enemies off the screen
// are shown by markers at its edge, which point the right way and leave the HUD readable.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enemies/EnemyAI.h"
#include "level/LevelScene.h"
#include "level/WaveSystem.h"
#include "platform/core/Random.h"
#include "platform/ui/UiRect.h"
#include "shared/Health.h"
#include "shared/PlayerShip.h"
#include "ship/PlayerMovement.h"

using namespace platform;
using namespace game;

namespace {

// An explosive block's blast reaches 3 units; a ship passing closer than that to one is a seed
// away from dying, so the lane must keep this much clear, not merely be survived.
constexpr float kClearance = 3.0f;

std::vector<Vec2> explosiveBlocks(Scene& scene) {
    std::vector<Vec2> found;
    std::function<void(SceneObject&)> visit = [&](SceneObject& object) {
        if (object.tag == "boomBlock" && object.isActiveInScene()) found.push_back(Vec2(object.position()));
        for (std::size_t i = 0; i < object.childCount(); ++i) visit(object.child(i));
    };
    for (std::size_t i = 0; i < scene.rootCount(); ++i) visit(scene.root(i));
    return found;
}

struct UntouchedLevel : ::testing::TestWithParam<int>, level_test::LevelScene {};

}  // namespace

TEST_P(UntouchedLevel, TheShipsFirstFiveSecondsAfterReleasePassNoExplosiveBlock) {
    const std::string level = "Level" + std::to_string(GetParam());
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(level + ", seed " + std::to_string(seed));
        Random::seed(seed);
        open(level);
        ASSERT_TRUE(PlayerShip::current);
        const ObjectRef ship = PlayerShip::current;
        auto& movement = *ship->findComponent<PlayerMovement>();
        for (int frame = 0; !movement.can_move && frame < 60 * 30; ++frame) game.frames(1);
        ASSERT_TRUE(movement.can_move) << "the ship is never released";
        const std::vector<Vec2> explosives = explosiveBlocks(scene());
        ASSERT_FALSE(explosives.empty());
        float closest = 1e9f;
        for (int frame = 0; frame < 5 * 60 && ship; ++frame) {
            game.frames(1);
            if (!ship) break;
            for (const Vec2& block : explosives)
                closest = std::min(closest, glm::distance(block, Vec2(ship->position())));
        }
        ASSERT_TRUE(ship) << "the ship is gone";
        EXPECT_EQ(ship->findComponent<Health>()->aliveStatus(), Health::State::Alive);
        EXPECT_GT(closest, kClearance) << "the ship flew past an explosive block";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, UntouchedLevel, ::testing::Range(1, 6),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// A gentle start: the first wave comes at the moment the ship is let go, and none of it may be
// within its reach of the ship (its pursuit and firing range) nor behind the ship, out of sight:
// every enemy of it lies ahead, where the ship looks and flies.
TEST_P(UntouchedLevel, TheFirstWaveSpawnsAheadOfTheShipBeyondTheEnemiesReach) {
    const std::string level = "Level" + std::to_string(GetParam());
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(level + ", seed " + std::to_string(seed));
        Random::seed(seed);
        open(level);
        auto& waves = get<WaveSystem>("Level/Driver");
        for (int frame = 0; !waves.currentEnemies && frame < 60 * 30; ++frame) game.frames(1);
        ASSERT_TRUE(waves.currentEnemies) << "the first wave never comes";
        ASSERT_FALSE(waves.currentEnemies->empty());
        const Vec2 ship(PlayerShip::current->position());
        const Vec3 up = PlayerShip::current->findComponent<PlayerMovement>()->ship->up();
        const Vec2 heading(up.x, up.y);
        for (const auto& enemy : *waves.currentEnemies) {
            const Vec2 offset = Vec2(enemy->object().position()) - ship;
            const float reach = enemy->object().findComponent<EnemyAI>()->detectionSphereRadius;
            EXPECT_GT(glm::length(offset), reach)
                << enemy->object().name << " at " << offset.x << ", " << offset.y;
            EXPECT_GT(glm::dot(offset, heading), 0.0f) << enemy->object().name << " behind the ship";
        }
    }
}

TEST(EdgeMarkers, PointAtEveryEnemyOffTheScreenFromInsideTheEdgeAndBelowTheHud) {
    // Where the first wave's two drifters (Level2's) are put, relative to the ship (the view's centre).
    const Vec2 placements[][2] = {
        {{0.0f, 60.0f}, {-60.0f, 0.0f}},    // straight up, into the HUD's band; straight left
        {{50.0f, 45.0f}, {-50.0f, 45.0f}},  // up to the right and to the left: the corners
        {{30.0f, -70.0f}, {90.0f, 5.0f}},   // down, and right a little up
    };
    level_test::LevelScene level;
    level.open("Level2");
    level.game.seconds(11.0);  // past the dialogue: the first wave is out
    auto& waves = level.get<WaveSystem>("Level/Driver");
    ASSERT_TRUE(waves.currentEnemies);
    ASSERT_EQ(waves.currentEnemies->size(), 2u);
    SceneObject& markers = level.object("Level/Canvas/EnemyMarkers");
    SceneObject& hp = level.object("Level/Canvas/HUD/HP");
    for (const auto& placement : placements) {
        const Vec2 ship(PlayerShip::current->position());
        for (std::size_t i = 0; i < 2; ++i)
            (*waves.currentEnemies)[i]->object().setPosition(Vec3(ship + placement[i], 0.0f));
        level.game.frames(1);
        std::vector<SceneObject*> shown;
        for (std::size_t i = 0; i < markers.childCount(); ++i)
            if (markers.child(i).isActiveInScene()) shown.push_back(&markers.child(i));
        ASSERT_EQ(shown.size(), 2u);
        const Rect screen = level.scene().system<platform::UiSystem>().canvasRect();
        const float hudBottom = hp.findComponent<UiRect>()->rect().min.y;
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE("enemy at " + std::to_string(placement[i].x) + ", " +
                         std::to_string(placement[i].y));
            const Vec2 enemy =
                Vec2((*waves.currentEnemies)[i]->object().position()) - Vec2(PlayerShip::current->position());
            const Rect marker = shown[i]->findComponent<UiRect>()->rect();
            EXPECT_TRUE(screen.contains(marker.min) && screen.contains(marker.max())) << "on the screen";
            EXPECT_LT(marker.max().y, hudBottom) << "below the HUD's labels";
            const Vec2 pointing = marker.center() - screen.center();
            EXPECT_GT(glm::dot(glm::normalize(pointing), glm::normalize(enemy)), 0.999f)
                << "towards the enemy";
            const float toEdge = std::min({marker.min.x - screen.min.x, screen.max().x - marker.max().x,
                                           marker.min.y - screen.min.y, hudBottom - marker.max().y});
            EXPECT_LT(toEdge, 60.0f) << "at the edge, not in the middle";
        }
    }
}
