/*
 * Checks when a camera shake writes the noise gain: at its start, and once more at its end, when
 * it writes 0 whatever other shakes are running. The component passed to shakeCamera carries the
 * shake, so the tests use two callers to overlap shakes and destroy one to cut its shake short.
 */
#include <gtest/gtest.h>

#include "platform/view/FollowCamera.h"
#include "services/ScreenShaker.h"
#include "support/TestGame.h"

using namespace platform;
using game::ScreenShaker;
using testing_support::TestGame;

namespace {
// Has no behaviour of its own; it is just a component that can be the caller of a shake and be
// destroyed with its object.
class Victim : public Component {
  public:
    QUORVANE_COMPONENT(Victim)
};

struct Shake : ::testing::Test {
    TestGame game;
    FollowCamera* camera = nullptr;
    Victim *first = nullptr, *second = nullptr;
    void SetUp() override {
        game.build([&](Scene& s) {
            auto& cam = s.createObject("vCam");
            camera = &cam.addComponent<FollowCamera>();
            // Neither 0 nor the strength of 2 used below, so an untouched gain can be told from
            // one written by a shake.
            camera->noise.amplitudeGain = 0.7f;
            cam.addComponent<ScreenShaker>();
            first = &s.createObject("a").addComponent<Victim>();
            second = &s.createObject("b").addComponent<Victim>();
        });
        game.frames(1);
    }
};
}  // namespace

TEST_F(Shake, OverlappingShakesEndAtZeroWhenTheFirstEnds) {
    EXPECT_FLOAT_EQ(camera->noise.amplitudeGain, 0.7f) << "the resting gain until the first shake";
    game::shakeCamera(*first, 2.0f, 0.2f);
    EXPECT_FLOAT_EQ(camera->noise.amplitudeGain, 2.0f);
    game.seconds(0.1);
    game::shakeCamera(*second, 2.0f, 0.2f);
    // The first shake runs from 0 to 0.2 s and the second from 0.1 to 0.3 s. This step ends at 0.2
    // s, so only the first is over.
    game.seconds(0.1);
    EXPECT_FLOAT_EQ(camera->noise.amplitudeGain, 0.0f) << "the first shake's end, 0.1 s before the second's";
    // The gain is already 0, so a second write of 0 would not show. Planting 5 makes it visible at
    // 0.3 s.
    camera->noise.amplitudeGain = 5.0f;
    game.seconds(0.1);
    EXPECT_FLOAT_EQ(camera->noise.amplitudeGain, 0.0f) << "the second end writes 0 again";
}

TEST_F(Shake, AShakeStandsStillAtTimeScaleZeroAndDiesWithItsCaller) {
    game::shakeCamera(*first, 2.0f, 0.2f);
    game.engine.time().timeScale = 0.0f;
    game.seconds(1.0);
    EXPECT_FLOAT_EQ(camera->noise.amplitudeGain, 2.0f);
    game.engine.time().timeScale = 1.0f;
    first->object().destroy();
    game.seconds(1.0);
    EXPECT_FLOAT_EQ(camera->noise.amplitudeGain, 2.0f) << "the caller's end stops the shake's last step";
}

TEST_F(Shake, ASceneWithoutAShakerStaysStill) {
    game.scene().find("vCam")->findComponent<ScreenShaker>()->destroy();
    // Lets the removal take effect before the shake is requested. The camera itself stays, so its
    // gain can still be read.
    game.frames(1);
    game::shakeCamera(*first, 2.0f, 0.2f);
    EXPECT_FLOAT_EQ(camera->noise.amplitudeGain, 0.7f);
}
