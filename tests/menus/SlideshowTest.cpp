// The intro's slideshow, the title's random tagline and blinking cursor, on small scenes built in
// code so that the times and counts are the test's own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "menus/AnimationSequencer.h"
#include "menus/CursorAnimation.h"
#include "menus/Fader.h"
#include "menus/RandomWords.h"
#include "platform/core/Scene.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"
#include "support/TestGame.h"

namespace {

using namespace platform;
using game::AnimationSequencer;
using testing_support::TestGame;

// The slide pointers belong to the scene "Intro", so shown() may be called only while that scene
// is loaded. After the switch to "Next" the tests ask for the scene's name alone.
struct Show {
    TestGame game;
    std::vector<SceneObject*> slides;

    /// A scene "Intro" with `count` slides, a fader, and the scene "Next" it leads to.
    Show(int count, float panelTime, float endFrameTime, bool fade) {
        game.engine.scenes().add("Next", [](Scene&) {});
        // The builder is stored and run by the engine, so it copies the constructor's arguments.
        // It reaches `slides` through this object, which therefore must stay where it is.
        game.engine.scenes().add("Intro", [=, this](Scene& s) {
            // The builder runs on each load, and pointers from an earlier build would refer to
            // destroyed slides.
            slides.clear();
            auto& show = s.createObject("Show").addComponent<AnimationSequencer>();
            for (int i = 0; i < count; ++i) {
                slides.push_back(&s.createObject("Slide" + std::to_string(i)));
                show.animationPanels.push_back(slides.back());
            }
            show.panelTime = panelTime;
            show.endFrameTime = endFrameTime;
            show.sceneToLoad = "Next";
            show.shouldFadeAtEnd = fade;
            // The fader exists in both variants, so shouldFadeAtEnd is the one difference between
            // them.
            SceneObject& fader = s.createObject("Fader");
            fader.addComponent<UiRect>();
            fader.addComponent<PanelGroup>();
            fader.addComponent<game::Fader>();
        });
        EXPECT_TRUE(game.engine.loadSceneNow("Intro"));
    }

    /// The slide shown now: its index, -1 for none, -2 when more than one shows.
    int shown() const {
        // The first slide found sets its index and a further one turns it into -2, which then
        // stays. With slides 0 and 2 on, the value goes -1, 0, -2.
        int found = -1;
        for (std::size_t i = 0; i < slides.size(); ++i)
            if (slides[i]->isSwitchedOn()) found = found == -1 ? static_cast<int>(i) : -2;
        return found;
    }
    std::string scene() const { return game.engine.activeSceneName(); }
};

// With 2 s a slide and 1 s at the end, the slides change at 2 s and 4 s, and the last stays until
// 4 + 2 + 1 = 7 s.
TEST(Slideshow, ThreeSlidesShowForTwoTwoAndThreeSecondsThenFadeOrSwitch) {
    for (bool fade : {false, true}) {
        SCOPED_TRACE(fade ? "with a fade" : "at once");
        Show show(3, 2.0f, 1.0f, fade);
        // Each slide's span, probed just inside both ends.
        for (const auto& [at, slide] : std::vector<std::pair<double, int>>{
                 {0.1, 0}, {1.9, 0}, {2.1, 1}, {3.9, 1}, {4.1, 2}, {6.9, 2}}) {
            // seconds() takes a duration, so the time already run is subtracted to reach the
            // absolute moment `at`.
            show.game.seconds(at - show.game.engine.time().time);
            EXPECT_EQ(show.shown(), slide) << "at " << at << " s";
            EXPECT_EQ(show.scene(), "Intro");
        }
        // Now at 7.1 s: the plain show has switched, while the fading one still needs until about
        // 8 s. The next step checks it at 8.1 s.
        show.game.seconds(0.2);
        EXPECT_EQ(show.scene(), fade ? "Intro" : "Next");
        show.game.seconds(1.0);
        EXPECT_EQ(show.scene(), "Next") << "the fade takes one second";
    }
}

// With no slides the panel time of 2 s is not spent, so the load comes at 1.5 s, between the
// probes at 1.4 s and 1.6 s.
TEST(Slideshow, AnEmptyShowWaitsItsEndTimeAndThenLoads) {
    Show show(0, 2.0f, 1.5f, false);
    show.game.seconds(1.4);
    EXPECT_EQ(show.scene(), "Intro");
    show.game.seconds(0.2);
    EXPECT_EQ(show.scene(), "Next");
}

TEST(RandomWords, OneLineAlwaysShowsAndThreeLinesShareTheLoads) {
    TestGame game;
    std::vector<std::string> lines;
    // `lines` is captured by reference, so each load takes the list as it stands then, and the
    // test can change it between loads.
    game.engine.scenes().add("Title", [&](Scene& s) {
        SceneObject& o = s.createObject("Tagline");
        o.addComponent<Text>().text = "unchanged";
        o.addComponent<game::RandomWords>().str = lines;
    });
    auto shownAfterLoad = [&] {
        EXPECT_TRUE(game.engine.loadSceneNow("Title"));
        game.frames(1);
        return game.scene().find("Tagline")->findComponent<Text>()->text;
    };
    EXPECT_EQ(shownAfterLoad(), "unchanged") << "no lines: the label keeps its text";
    lines = {"only"};
    // Repeated because the choice is random: one load could miss an index that sometimes falls
    // outside a list of one.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(shownAfterLoad(), "only");
    lines = {"a", "b", "c"};
    std::map<std::string, int> counts;
    // Each line is expected 200 times, with 50 allowed either way. The standard deviation is about
    // 11.5, so an even choice stays well within that.
    constexpr int kLoads = 600;
    for (int i = 0; i < kLoads; ++i) ++counts[shownAfterLoad()];
    ASSERT_EQ(counts.size(), 3u);
    for (const auto& [line, n] : counts) EXPECT_NEAR(n, kLoads / 3, kLoads / 12) << line;
}

TEST(CursorAnimation, BlinksFromOpaqueWhiteToClearInASecondAndBackWithoutEnd) {
    TestGame game;
    Image* image = nullptr;
    game.build([&](Scene& s) {
        SceneObject& o = s.createObject("Cursor");
        image = &o.addComponent<Image>();
        image->color = {1.0f, 0.8f, 0.2f, 1.0f};
        o.addComponent<game::CursorAnimation>();
    });
    game.frames(1);
    // Opacity falls for one second and rises for the next, a cycle of 2 s. At 11.0 s five cycles
    // and one second have passed, so it is 0 again.
    for (const auto& [at, alpha] : std::vector<std::pair<double, float>>{
             {0.5, 0.5f}, {1.0, 0.0f}, {1.5, 0.5f}, {2.0, 1.0f}, {2.5, 0.5f}, {11.0, 0.0f}}) {
        game.seconds(at - game.engine.time().time);
        // The tolerance is wider than one frame's change, which is 1/60 or about 0.017.
        EXPECT_NEAR(image->color.a, alpha, 0.03f) << "at " << at << " s";
        EXPECT_NEAR(image->color.r, alpha, 0.03f) << "white fades towards black as it clears";
    }
}

}  // namespace
