/*
 * Checks how a camera follows a ship, sizes its view and trembles, on a scene that holds nothing
 * but those two objects. A test changes the ship, the camera or the screen size and then runs a
 * frame, because the camera takes up the change during the frame; the result is read from its
 * position and view. The noise test records the view's centre frame by frame and compares separate
 * scenes, each with its own game, so that one run cannot affect another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Input.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/View.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::TestGame;

namespace {

struct CameraScene {
    TestGame game;
    SceneObject* ship = nullptr;
    FollowCamera* camera = nullptr;

    CameraScene() {
        game.build([&](Scene& s) {
            ship = &s.createObject("ship");
            // Away from the origin on both axes, so a camera that did not follow would be noticed.
            ship->localPosition = {3, -2, 0};
            SceneObject& cam = s.createObject("vCam");
            cam.localPosition = {0, 0, -10};
            camera = &cam.addComponent<FollowCamera>();
            camera->followTarget = ObjectRef(ship);
            camera->orthographicSize = 4.0f;
            // The amplitude is multiplied by a gain, which the tests set themselves to still or
            // strengthen the trembling.
            camera->noise.amplitude = 0.5f;
        });
    }

    // The view's centre over `n` frames.
    std::vector<Vec2> centres(int n) {
        std::vector<Vec2> out;
        // The frame runs before the centre is read, so the first entry already includes one
        // update.
        for (int i = 0; i < n; ++i) {
            game.frames(1);
            out.push_back(camera->viewCenter());
        }
        return out;
    }
};

}  // namespace

TEST(FollowCamera, KeepsItsTargetInTheMiddleOfAViewSizedByOrthographicSizeAndTheScreen) {
    CameraScene s;
    s.game.engine.input().setScreenSize(1600, 800);
    s.game.frames(1);
    EXPECT_EQ(s.camera->object().position(), Vec3(3, -2, -10)) << "it moves in the plane, keeping its depth";
    WorldRect view = s.camera->viewRect();
    // orthographicSize is half the view's height. The screen is 1600 / 800 = 2 times as wide as
    // high, so half the width is 8 and the view runs from (-5, -6) to (11, 2).
    EXPECT_EQ(view.min, Vec2(3 - 8, -2 - 4));
    EXPECT_EQ(view.max, Vec2(3 + 8, -2 + 4));

    s.ship->localPosition = {-5, 7, 0};
    s.camera->orthographicSize = 2.0f;  // a tween may write it frame by frame
    s.game.frames(1);
    EXPECT_EQ(s.camera->viewRect().center(), Vec2(-5, 7));
    EXPECT_EQ(s.camera->viewRect().size(), Vec2(8, 4));
}

TEST(FollowCamera, NoiseAtGainZeroIsStillAndAtGainTwoTremblesSmoothlyWithinItsAmplitude) {
    CameraScene still;
    still.camera->noise.amplitudeGain = 0.0f;
    for (Vec2 c : still.centres(60)) EXPECT_EQ(c, Vec2(3, -2));

    CameraScene shaking;
    shaking.camera->noise.amplitudeGain = 2.0f;
    std::vector<Vec2> path = shaking.centres(60);
    float farthest = 0.0f, largestStep = 0.0f;
    for (std::size_t i = 0; i < path.size(); ++i) {
        farthest = std::max(farthest, glm::distance(path[i], Vec2(3, -2)));
        if (i > 0) largestStep = std::max(largestStep, glm::distance(path[i], path[i - 1]));
    }
    EXPECT_GT(farthest, 0.1f);
    // Each axis may move by 0.5 * 2 = 1, so the farthest point is the corner of that square, about
    // 1.41 away.
    EXPECT_LE(farthest, 0.5f * 2.0f * std::sqrt(2.0f));
    EXPECT_LT(largestStep, farthest) << "smooth: no frame jumps the whole way";

    CameraScene again;
    again.camera->noise.amplitudeGain = 2.0f;
    // Exact equality holds only if the noise depends on nothing outside the run, such as a random
    // seed that differs between games.
    EXPECT_EQ(again.centres(60), path) << "the same run trembles the same way";

    // From the next frame the centre is exactly on the ship, so the trembling must not build up in
    // the camera's position.
    shaking.camera->noise.amplitudeGain = 0.0f;  // the end of a shake
    for (Vec2 c : shaking.centres(3)) EXPECT_EQ(c, Vec2(3, -2));
}
