// The shipped first level drawn between physics steps: at 60 frames and 50 steps a second the
// Falcon, flying on its own, is drawn further along on every frame, and the camera that follows it
// keeps it steady on screen.
#include <gtest/gtest.h>

#include "level/LevelScene.h"
#include "level/SpawnPlayer.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/Rendering.h"
#include "ship/PlayerMovement.h"

using namespace platform;
using namespace game;

TEST(SmoothFlight, TheFlyingShipIsDrawnFurtherOnEveryFrameAndStaysSteadyUnderTheCamera) {
    level_test::LevelScene level;
    level.open("Level1");
    testing_support::TestGame& game = level.game;
    game.seconds(10.0);  // past the dialogue, which holds the ship
    ASSERT_TRUE(SpawnPlayer::player);
    ASSERT_TRUE(SpawnPlayer::player->findComponent<PlayerMovement>()->can_move);
    const SceneObject* body = SpawnPlayer::player->findChild("Body");
    ASSERT_TRUE(body);
    const Renderer& hull = *body->findComponent<SpriteRenderer>();
    const FollowCamera& camera = *FollowCamera::main(game.scene());

    Vec2 drawn(hull.drawnPosition());
    Vec2 onScreen = drawn - camera.viewCenter();
    Vec2 stepped(SpawnPlayer::player->position());
    int framesWithoutStep = 0;
    for (int frame = 0; frame < 60; ++frame) {
        game.frames(1);
        const Vec2 heading(body->up());
        const Vec2 nowDrawn(hull.drawnPosition());
        const float advance = glm::dot(nowDrawn - drawn, heading);
        EXPECT_GT(advance, 0.02f) << "frame " << frame << ": the hull is drawn further along its heading";
        const Vec2 nowOnScreen = nowDrawn - camera.viewCenter();
        EXPECT_LT(glm::length(nowOnScreen - onScreen), 0.5f * advance)
            << "frame " << frame << ": the camera keeps the ship nearly still on screen";
        if (Vec2(SpawnPlayer::player->position()) == stepped) ++framesWithoutStep;
        drawn = nowDrawn;
        onScreen = nowOnScreen;
        stepped = Vec2(SpawnPlayer::player->position());
    }
    EXPECT_EQ(framesWithoutStep, 10) << "the ship itself moves only in steps, one frame in six not at all";
}
