// The fader: every scene opens from black, and leaves through a fade to black that blocks input and
// then runs its completion once.
#include "menus/Fader.h"

#include <gtest/gtest.h>

#include "platform/UiTestHelpers.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"

using namespace platform;
using game::Fader;
using testing_support::TestGame;

namespace {

// A button lies under a full-screen fader, so the click count tells whether input gets through the
// black panel.
struct FaderTest : ::testing::Test {
    TestGame game;
    SceneObject* buttonObject = nullptr;
    Fader* fader = nullptr;
    int clicks = 0;

    void SetUp() override {
        game.build([this](Scene& scene) {
            buttonObject = &ui_test::element(scene, "Button", {960, 540}, {300, 120});
            buttonObject->addComponent<Image>();
            buttonObject->addComponent<Button>().addClickListener([this] { ++clicks; });
            SceneObject& black = ui_test::element(scene, "Fader", {960, 540}, {1920, 1080});
            auto& group = black.addComponent<PanelGroup>();
            // Lets presses through while the scene is still clearing; the fade-out test shows that
            // leaving the scene blocks them.
            group.blocksInput = false;
            black.addComponent<Image>().color = Color{0, 0, 0, 1};
            fader = &black.addComponent<Fader>();
        });
    }
    float alpha() const { return fader->object().findComponent<PanelGroup>()->alpha; }
};

}  // namespace

TEST_F(FaderTest, SceneStartsBlackAndClearsOverOneSecondWhileInputPassesThrough) {
    EXPECT_EQ(Fader::instance.get(), fader);
    ui_test::tap(game, *buttonObject);
    EXPECT_EQ(clicks, 1) << "the first frame's tap reaches the button under the fading panel";
    EXPECT_GT(alpha(), 0.9f);
    EXPECT_FALSE(fader->object().findComponent<PanelGroup>()->interactable);
    game.seconds(0.5);
    EXPECT_NEAR(alpha(), 0.5f, 0.05f);
    game.seconds(0.55);
    EXPECT_EQ(alpha(), 0.0f);
}

TEST_F(FaderTest, FadeOutBlocksPressesAndRunsItsCompletionOnceWhenBlack) {
    // Longer than the one-second fade-in, so the fade-out starts from a clear screen.
    game.seconds(1.5);
    int completions = 0, secondCompletions = 0;
    fader->FadeOut([&] { ++completions; });
    ui_test::tap(game, *buttonObject);
    // The second call arrives while the first fade is running. Its completion is dropped, not
    // queued, as its counter still being 0 at the end shows.
    fader->FadeOut([&] { ++secondCompletions; });  // a double tap: the first fade stands
    EXPECT_EQ(clicks, 0);
    game.seconds(0.9);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(alpha(), 1.0f);
    game.seconds(0.15);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(alpha(), 1.0f);
    // Two more seconds at full black would reveal a completion that fires again on later frames.
    game.seconds(2.0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(secondCompletions, 0);
    ui_test::tap(game, *buttonObject);
    EXPECT_EQ(clicks, 0) << "blocked for the rest of the scene's life";
}

TEST_F(FaderTest, FadeOutDuringTheFadeInTakesOverFromTheAlphaReached) {
    game.seconds(0.4);
    const float reached = alpha();
    ASSERT_NEAR(reached, 0.6f, 0.05f);
    bool done = false;
    fader->FadeOut([&] { done = true; });
    float last = reached;
    // 57 of 60 frames is 0.95 of the way. From an alpha of about 0.6 that gives 0.6 + 0.4 * 0.95 =
    // 0.98, so the fade takes its full second even over a shorter distance.
    for (int frame = 0; frame < 57; ++frame) {  // just short of the one second the fade-out takes
        game.frames(1);
        EXPECT_GE(alpha(), last) << "the fade-in no longer pulls the alpha down, frame " << frame;
        last = alpha();
    }
    EXPECT_FALSE(done);
    EXPECT_NEAR(alpha(), reached + (1.0f - reached) * 57.0f / 60.0f, 0.02f)
        << "from the alpha reached, over 1 s";
    // Brings the total to 61 frames, one past the full second.
    game.frames(4);
    EXPECT_TRUE(done);
    EXPECT_EQ(alpha(), 1.0f);
}

TEST_F(FaderTest, ANewerFaderTakesTheReferenceAndTheOlderGoes) {
    // A handle, unlike a plain pointer, can be tested after its component is gone, which the last
    // check relies on.
    Handle<Fader> older = fader;
    SceneObject& second = game.scene().createObject("Second fader");
    second.addComponent<PanelGroup>();
    Fader& newer = second.addComponent<Fader>();
    // The references are checked after a frame has run, which gives the newer fader time to take
    // over and the older one to be removed.
    game.frames(1);
    EXPECT_EQ(Fader::instance.get(), &newer);
    EXPECT_FALSE(older);
}
