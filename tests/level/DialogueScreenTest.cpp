/*
 * Plays a dialogue in a small hand-built scene and checks what the player sees and hears as time
 * passes. The fixture's start() builds the controls, the overlay with its two bars and text, and a
 * sound manager, then keeps pointers into that scene for the tests to read. Each test advances the
 * game clock and compares the bars, the text, the switched-on states and the sound's play count
 * with the expected timeline. Opening and closing take one second each, and a message lasts two
 * seconds unless the dialogue is skipped.
 */
#include <gtest/gtest.h>

#include "level/DialogueScreen.h"
#include "platform/core/Audio.h"
#include "services/AudioManager.h"
#include "support/TestGame.h"

using namespace platform;
using game::DialogueScreen;
using testing_support::TestGame;

namespace {

// The pointers refer to objects of the scene built last, so they hold nothing useful before
// start() and are set again by each further call.
struct Dialogue : ::testing::Test {
    TestGame game;
    DialogueScreen* dialogue = nullptr;
    SceneObject *controls, *overlay;
    UiRect *bar1, *bar2;
    PanelGroup* controlsGroup;
    Text* text;
    AudioSource* dialogueSound;

    // With runSceneStart false it stops before the first frame, so a test can look at the dialogue
    // before its start has run.
    void start(std::vector<std::string> messages, bool runSceneStart = true) {
        auto clip = std::make_shared<SoundClip>();
        clip->name = "blip";
        clip->samples.assign(100, 0.1f);
        game.engine.audio().addClip(clip);
        game.build([&](Scene& s) {
            auto& audio = s.createObject("audio").addComponent<game::AudioManager>();
            // The clip is looked up by name, so "blip" here has to match the name given to the
            // clip above.
            audio.gameSounds = {{"dialogue", "blip"}};
            controls = &s.createObject("controls");
            controls->addComponent<UiRect>();
            controlsGroup = &controls->addComponent<PanelGroup>();
            overlay = &s.createObject("overlay");
            overlay->setSwitchedOn(false);
            auto bar = [&](const char* name, float y) {
                auto& r = s.createObject(name, overlay).addComponent<UiRect>();
                // The height of 100 matters to the tests: an opening bar travels its own height
                // plus moveOffset, from 590 to 590 + 100 + 10 = 700.
                r.size = Vec2(1920, 100);
                r.offset = Vec2(0, y);
                return &r;
            };
            bar1 = bar("bar1", 590);
            bar2 = bar("bar2", -590);
            text = &s.createObject("text", overlay).addComponent<Text>();
            dialogue = &s.createObject("dialogue").addComponent<DialogueScreen>();
            dialogue->gameControlUI = *controls;
            dialogue->dialogueScreen = *overlay;
            dialogue->cinematicBar1 = bar1->object();
            dialogue->cinematicBar2 = bar2->object();
            dialogue->dialogueText = text;
            dialogue->moveOffset = 10;
            dialogue->messageTime = 2.0f;
            dialogue->messages = std::move(messages);
        });
        // Read after the build, because the sound list is only filled in inside the build
        // callback. Its play count tells how many messages were announced.
        dialogueSound = game::AudioManager::instance->gameSounds[0].source.get();
        if (runSceneStart) game.frames(1);
    }
};

}  // namespace

TEST_F(Dialogue, AnEmptyDialogueOpensAndClosesWithinTheSceneStart) {
    start({}, false);
    EXPECT_FALSE(dialogue->isExecuting()) << "false before the scene start";
    game.scene().runPendingStarts();
    EXPECT_FALSE(dialogue->isExecuting());
    EXPECT_EQ(dialogueSound->playCount(), 0u);
    EXPECT_TRUE(controls->isSwitchedOn());
    // Slightly longer than the one-second closing, so the animation has finished when the overlay
    // is checked.
    game.seconds(1.1);
    EXPECT_FALSE(overlay->isSwitchedOn()) << "the closing animation deactivates the overlay";
    EXPECT_FLOAT_EQ(controlsGroup->alpha, 1.0f);
}

TEST_F(Dialogue, EachMessageShowsForItsTimeThenTheScreenCloses) {
    start({"Pilot, wake up.", "They are coming."});
    EXPECT_TRUE(dialogue->isExecuting());
    EXPECT_TRUE(overlay->isSwitchedOn());
    EXPECT_FALSE(controls->isSwitchedOn());
    EXPECT_EQ(text->text, "Pilot, wake up.");
    EXPECT_EQ(dialogueSound->playCount(), 1u);
    game.seconds(1.0);
    EXPECT_NEAR(bar1->offset.y, 590 + 100 + 10, 1e-3f) << "bars fully open after one second";
    EXPECT_NEAR(bar2->offset.y, -590 - 100 - 10, 1e-3f);
    EXPECT_FLOAT_EQ(text->alpha(), 1.0f);
    // Two seconds in all, one messageTime, so the second message has just replaced the first.
    game.seconds(1.0);
    EXPECT_EQ(text->text, "They are coming.");
    EXPECT_EQ(dialogueSound->playCount(), 2u);
    game.seconds(2.0);
    // The controls come back as soon as the last message ends, while the overlay stays on for the
    // second its closing takes.
    EXPECT_FALSE(dialogue->isExecuting()) << "N messages last N times messageTime";
    EXPECT_TRUE(controls->isSwitchedOn());
    game.seconds(1.0);
    EXPECT_FALSE(overlay->isSwitchedOn());
    EXPECT_FLOAT_EQ(bar1->offset.y, 590);
    EXPECT_FLOAT_EQ(bar2->offset.y, -590);
    EXPECT_FLOAT_EQ(controlsGroup->alpha, 1.0f);
}

TEST_F(Dialogue, ManyMessagesAllShowInOrderAndTheDialogueStillEnds) {
    // 255 is the most a designer may list; a longer list must still end instead of counting forever.
    for (int count : {255, 300}) {
        std::vector<std::string> messages;
        for (int i = 0; i < count; ++i) messages.push_back("m" + std::to_string(i));
        start(messages);
        // Set after the first message is already showing. The loop still expects one message every
        // two seconds, so the zero does not shorten the running dialogue.
        dialogue->messageTime = 0.0f;
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(text->text, "m" + std::to_string(i));
            game.seconds(2.0);
        }
        EXPECT_FALSE(dialogue->isExecuting()) << count;
        EXPECT_EQ(dialogueSound->playCount(), static_cast<std::uint64_t>(count));
    }
}

TEST_F(Dialogue, SkipInTheFirstSecondClosesFromTheOpenValuesAndEndsAtOnce) {
    start({"one", "two", "three"});
    // Halfway through the opening: that tween ends at 1.0 s, the closing begun here at 1.5 s.
    game.seconds(0.5);
    dialogue->Skip();
    EXPECT_FALSE(dialogue->isExecuting());
    game.frames(1);
    // The opening tween still runs beside the closing one; it ends first and the closing one wins.
    game.seconds(1.0);
    EXPECT_FLOAT_EQ(bar1->offset.y, 590);
    EXPECT_FLOAT_EQ(bar2->offset.y, -590);
    EXPECT_FALSE(overlay->isSwitchedOn());
    // Brings the total past 6 s, the time three messages would have taken, so a sequence still
    // running would have changed the text.
    game.seconds(5.0);
    EXPECT_EQ(text->text, "one") << "no further message";
    EXPECT_EQ(dialogueSound->playCount(), 1u);
}

TEST_F(Dialogue, SkipDuringTheClosingRunsASecondClosingAndEveryValueEndsClosed) {
    start({"one"});
    // The only message ends at 2.0 s, so this is halfway through the closing. The first closing
    // ends at 3.0 s and the one Skip starts at 3.5 s, both before the checks at 4.0 s.
    game.seconds(2.5);
    ASSERT_FALSE(dialogue->isExecuting());
    dialogue->Skip();
    game.seconds(1.5);
    EXPECT_FLOAT_EQ(bar1->offset.y, 590);
    EXPECT_FLOAT_EQ(controlsGroup->alpha, 1.0f);
    EXPECT_FLOAT_EQ(text->alpha(), 0.0f);
    EXPECT_FALSE(overlay->isSwitchedOn());
}

TEST_F(Dialogue, AtTimeScaleZeroTheCurrentMessageStays) {
    start({"one", "two"});
    // Set once the first message is up. Ten seconds would otherwise cover both messages more than
    // twice over.
    game.engine.time().timeScale = 0.0f;
    game.seconds(10.0);
    EXPECT_EQ(text->text, "one");
    EXPECT_TRUE(dialogue->isExecuting());
}
