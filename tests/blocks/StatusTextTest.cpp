/*
 * Checks how a status label shows one message at a time while its font grows, holds and shrinks,
 * down to exact times and sizes. SetUp builds a scene with one label and two callers; the tests
 * start StartAnimation as a sequence on a caller, advance the game clock and read the label back.
 * The label is shared by all requests, while each sequence runs on the caller that started it, so
 * overlapping requests and a switched-off caller are the cases that matter.
 */
#include <gtest/gtest.h>

#include "blocks/StatusText.h"
#include "support/TestGame.h"

using namespace platform;
using game::StatusText;
using testing_support::TestGame;

namespace {

class Caller : public Component {
  public:
    QUORVANE_COMPONENT(Caller)
};

struct StatusTextTest : ::testing::Test {
    TestGame game;
    StatusText* status = nullptr;
    Text* label = nullptr;
    Caller *ship = nullptr, *other = nullptr;
    void SetUp() override {
        game.build([&](Scene& s) {
            auto& o = s.createObject("status");
            label = &o.addComponent<Text>();
            label->text = "placeholder";
            status = &o.addComponent<StatusText>();
            status->fontMin = 10;
            status->fontMax = 40;
            status->tweenTimeIn = 0.5f;
            status->tweenTimeOut = 0.5f;
            status->animationTime = 2.0f;
            ship = &s.createObject("ship").addComponent<Caller>();
            other = &s.createObject("other").addComponent<Caller>();
        });
        // One frame lets the label's start-up run, which replaces the placeholder with an empty
        // text before a test begins.
        game.frames(1);
    }
};

}  // namespace

TEST_F(StatusTextTest, OneMessageGrowsHoldsShrinksAndClears) {
    EXPECT_EQ(label->text, "") << "cleared when the scene starts";
    ship->startSequence(status->StartAnimation("HEALTH +"));
    EXPECT_EQ(label->text, "HEALTH +");
    game.seconds(0.25);
    EXPECT_EQ(label->fontSize, 25);
    game.seconds(0.3);
    EXPECT_EQ(label->fontSize, 40);
    // 0.55 s have passed, so this lands at 2.25 s: 0.25 s into the 0.5 s shrink begun at 2.0,
    // halfway from 40 to 10.
    game.seconds(1.45 + 0.25);
    EXPECT_EQ(label->fontSize, 25) << "the shrink starts animationTime after the request";
    EXPECT_EQ(label->text, "HEALTH +");
    game.seconds(0.3);
    EXPECT_EQ(label->text, "");
    EXPECT_EQ(label->fontSize, 10);
}

TEST_F(StatusTextTest, FontSizesAreWholeNumbersTruncatedTowardsZero) {
    status->fontMin = 0;
    status->fontMax = 18;
    status->tweenTimeIn = 1.0f;
    ship->startSequence(status->StartAnimation("X"));
    game.frames(59);  // 59/60 of the way: 17.7
    EXPECT_EQ(label->fontSize, 17);
}

TEST_F(StatusTextTest, ASecondRequestReplacesTheFirstAndIsCutShortByTheFirstsShrink) {
    ship->startSequence(status->StartAnimation("FIREPOWER +"));
    game.seconds(1.0);
    other->startSequence(status->StartAnimation("HEALTH +"));
    EXPECT_EQ(label->text, "HEALTH +");
    EXPECT_EQ(label->fontSize, 40) << "the old grow's last value until the new one's first step";
    game.frames(1);
    EXPECT_LT(label->fontSize, 15) << "grows again from fontMin";
    // Reaches just past 2.5 s, the end of the first shrink (2.0 + 0.5); the second request's own
    // shrink would not start until 3.0.
    game.seconds(1.0 + 0.5);
    EXPECT_EQ(label->text, "") << "the first request's shrink clears the second message";
}

TEST_F(StatusTextTest, ARequestWhoseCallerIsSwitchedOffNeverShrinks) {
    ship->startSequence(status->StartAnimation("EXTRA SPEED!"));
    game.seconds(1.0);
    // The sequence runs on the ship, so switching that object off at 1.0 s stops it before the
    // shrink due at 2.0.
    ship->object().setSwitchedOn(false);
    game.seconds(5.0);
    EXPECT_EQ(label->text, "EXTRA SPEED!");
    EXPECT_EQ(label->fontSize, 40);
}

TEST_F(StatusTextTest, ARequestDuringTheShrinkStopsItSoTheNewMessageStays) {
    ship->startSequence(status->StartAnimation("FIREPOWER +"));
    game.seconds(2.1);  // the first message is shrinking
    other->startSequence(status->StartAnimation("HEALTH +"));
    game.seconds(0.55);  // past the end of the first shrink, which would clear the label
    EXPECT_EQ(label->text, "HEALTH +");
    EXPECT_EQ(label->fontSize, 40) << "grown, not shrunk by the old tween";
}
