// The five levels as the game ships them, with nobody at the controls: the ship flies straight
// on from its start when the dialogue lets it go, and the lane ahead of it must be clear, so a new
// player who has not yet found the joystick is not killed in their first seconds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "level/LevelScene.h"
#include "platform/Random.h"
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
        auto& movement = *ship->getComponent<PlayerMovement>();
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
        EXPECT_EQ(ship->getComponent<Health>()->aliveStatus(), Health::State::Alive);
        EXPECT_GT(closest, kClearance) << "the ship flew past an explosive block";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, UntouchedLevel, ::testing::Range(1, 6),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });
