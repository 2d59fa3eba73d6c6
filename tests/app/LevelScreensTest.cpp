// The loading screen, the level's three panels and the End scene drawn as the player sees them, on
// a 16:9 screen and on a phone's 19.5:9: every label fits its box on the screen, and no two of a
// screen's labels and buttons overlap. With QUORVANE_SCREENSHOT_DIR set, each is written as a PNG.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/draw/Canvas.h"
#include "app/draw/Drawer.h"
#include "app/draw/TextCache.h"
#include "level/LevelScene.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"
#include "shared/Health.h"
#include "shared/PlayerShip.h"

using namespace platform;

namespace {

// The name ends up both in the test's name, where gtest takes only letters, digits and
// underscores, and in the file name of each picture.
struct Screen {
    int width, height;
    const char* name;
};

// Each test opens a scene, runs it until the wanted panel is up, then calls look, which draws once
// and measures the boxes the UI system reports. The drawer is used for the pictures and the text
// cache for measuring, so a label is measured by the same cache that draws it.
class LevelScreens : public ::testing::TestWithParam<Screen>, public level_test::LevelScene {
  protected:
    void SetUp() override {
        // The font library must be running before the text cache is made. A failed assertion in
        // SetUp skips the test's body but still runs TearDown, which copes because resetting an
        // empty pointer does nothing.
        ASSERT_EQ(TTF_Init(), 0);
        std::string error;
        canvas = app::Canvas::openOffscreen(GetParam().width, GetParam().height, error);
        ASSERT_TRUE(canvas) << error;
        auto font = app::findFontFile();
        ASSERT_TRUE(font);
        text = std::make_unique<app::TextCache>(canvas->renderer(), *font);
        drawer = std::make_unique<app::Drawer>(*canvas, text.get());
        // The engine is given the canvas's own size, so the boxes of the UI system can be compared
        // with the parameter's width and height in pixels.
        game.engine.input().setScreenSize(GetParam().width, GetParam().height);
    }
    void TearDown() override {
        // Taken down in the reverse order of making: the drawer was handed the canvas and the text
        // cache, and the cache the canvas's renderer. All must go before TTF_Quit, because a font
        // may not be closed after it.
        drawer.reset();
        text.reset();
        canvas.reset();
        TTF_Quit();
    }

    /// Draws the running scene, checks the screen under `root` and writes it as `shot`.
    void look(const std::string& root, const std::string& shot) {
        SCOPED_TRACE(shot);
        drawer->draw(game.engine);
        // The picture is saved before the checks, so a layout that fails them can still be looked
        // at, for example as pause-1280x720.png. A failed save is reported but does not stop the
        // checks.
        if (const char* dir = std::getenv("QUORVANE_SCREENSHOT_DIR")) {
            std::string error;
            EXPECT_TRUE(
                canvas->saveScreenshot(std::string(dir) + "/" + shot + "-" + GetParam().name + ".png", error))
                << error;
        }
        std::vector<std::pair<std::string, Rect>> boxes;
        collect(object(root), boxes);
        // A hidden root gives no boxes, and the loops below would then pass without comparing
        // anything. This also proves that the panel really came up.
        ASSERT_FALSE(boxes.empty());
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(overlap(boxes[i].second, boxes[j].second))
                    << boxes[i].first << " overlaps " << boxes[j].first;
    }

    // The comparisons are strict, so boxes that only share an edge do not overlap: one from x 0 to
    // 100 and one from 100 to 200 fail the test 100 < 100.
    static bool overlap(const Rect& a, const Rect& b) {
        return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
    }
    /// The screen box of the object at `path`.
    Rect boxOf(const std::string& path) {
        // The object must have a UiRect, since the result of the search is dereferenced directly.
        return scene().system<platform::UiSystem>().screenRect(*object(path).findComponent<UiRect>());
    }
    /// True when the label at `path` shows its whole text on one line inside its box.
    bool holdsItsText(const std::string& path) {
        const Text& label = *object(path).findComponent<Text>();
        const Rect box = boxOf(path);
        // The font size is in layout units; times the UI scale and rounded it gives pixels, so 24
        // at a scale of 1.5 is measured at 36. collect works it out the same way.
        const int pixels = static_cast<int>(
            std::lround(static_cast<float>(label.fontSize) * scene().system<platform::UiSystem>().scale()));
        const auto* line = text->get(label.text, pixels, 100000);  // unwrapped
        // A missing entry counts as not fitting. The height has two pixels of leeway, the width
        // none: a box 40 high takes a line of 42 but not of 43.
        return line && line->width <= box.size.x && line->height <= box.size.y + 2.0f;
    }

  private:
    /// The boxes of the visible labels and buttons under `object`, each checked to fit the screen
    /// and to hold its text; a button's own label counts as the button.
    void collect(SceneObject& object, std::vector<std::pair<std::string, Rect>>& boxes) {
        // Leaving here skips the children too, so nothing inside a hidden object is measured.
        if (!object.isActiveInScene()) return;
        const UiRect* area = object.findComponent<UiRect>();
        const bool button = object.findComponent<Button>() != nullptr;
        const Text* label = object.findComponent<Text>();
        // A button counts even without text, as it still takes up room; a label counts only when
        // it has something to show.
        if (area && (button || (label && !label->text.empty()))) {
            const Rect box = scene().system<platform::UiSystem>().screenRect(*area);
            EXPECT_GE(box.min.x, 0.0f) << object.name;
            EXPECT_GE(box.min.y, 0.0f) << object.name;
            EXPECT_LE(box.max().x, static_cast<float>(GetParam().width)) << object.name;
            EXPECT_LE(box.max().y, static_cast<float>(GetParam().height)) << object.name;
            // A button without a Text of its own is judged by the one on its first child; later
            // children are not looked at.
            const Text* shown =
                label ? label : (object.childCount() ? object.child(0).findComponent<Text>() : nullptr);
            if (shown && !shown->text.empty()) {
                const int pixels = static_cast<int>(std::lround(
                    static_cast<float>(shown->fontSize) * scene().system<platform::UiSystem>().scale()));
                // The text is wrapped to the width of the box, so text that is too long shows up
                // as too much height.
                const auto* entry = text->get(shown->text, pixels, static_cast<int>(box.size.x));
                // A failure here leaves only this call: the object is not added to the boxes and
                // its children are skipped, while its siblings are still checked.
                ASSERT_NE(entry, nullptr);
                EXPECT_LE(entry->height, box.size.y + 2.0f)
                    << object.name << ": \"" << shown->text << "\" is cut off";
            }
            boxes.emplace_back(object.name, box);
            // Going on would add the button's own label as a second box, which lies on the button
            // and would be reported as an overlap.
            if (button) return;
        }
        for (std::size_t i = 0; i < object.childCount(); ++i) collect(object.child(i), boxes);
    }

    std::unique_ptr<app::Canvas> canvas;
    std::unique_ptr<app::TextCache> text;
    std::unique_ptr<app::Drawer> drawer;
};

}  // namespace

TEST_P(LevelScreens, PanelsAndTheLoadingScreenFitAndDoNotOverlap) {
    open("Level1");
    game.seconds(11.0);
    tap("Level/Canvas/GameControls/Pause");
    game.seconds(0.5);
    look("Level/Canvas/PausePanel", "pause");
    tap("Level/Canvas/PausePanel/Resume");
    game.seconds(0.5);

    // The panel is switched on directly, without winning the level, and off again afterwards so
    // that it does not stand in the next pictures.
    object("Level/Canvas/WinPanel").setSwitchedOn(true);
    game.seconds(1.0);
    look("Level/Canvas/WinPanel", "win");
    object("Level/Canvas/WinPanel").setSwitchedOn(false);

    // The damage is meant to destroy the ship and so bring up the real lose panel; if it stayed
    // hidden, look would fail on its empty list.
    game::PlayerShip::current->findComponent<game::Health>()->Damage(100);
    game.seconds(1.0);
    look("Level/Canvas/LosePanel", "lose");

    tap("Level/Canvas/LosePanel/Replay");
    game.seconds(1.0);
    // The loader has to be visible at this moment, one second after the tap, so a change in how
    // long loading takes can break this step.
    look("Level/Canvas/Loader", "loading");
}

TEST_P(LevelScreens, TheFirstPlaysHintsAreReadableOnScreenAndClearOfTheControls) {
    open("Level1");
    game.seconds(11.0);  // past the dialogue and the first wave's announcement
    look("Level/Canvas/GameControls", "hints");
    const std::string controls = "Level/Canvas/GameControls/";
    const std::vector<std::string> hints{controls + "Joystick/Hint", controls + "Fire/Hint",
                                         controls + "Dash/Hint"};
    // The hints are children of the controls they explain, yet must lie outside them. The controls
    // are listed by path because collect passes over objects that are neither buttons nor labels.
    std::vector<std::string> others{controls + "Joystick",   controls + "Fire",        controls + "Dash",
                                    controls + "Pause",      "Level/Canvas/HUD/Coins", "Level/Canvas/HUD/HP",
                                    "Level/Canvas/HUD/Score"};
    const Rect screen{Vec2(0.0f),
                      Vec2(static_cast<float>(GetParam().width), static_cast<float>(GetParam().height))};
    for (const std::string& hint : hints) {
        SCOPED_TRACE(hint);
        ASSERT_TRUE(object(hint).isActiveInScene());
        const Rect box = boxOf(hint);
        EXPECT_TRUE(screen.contains(box.min) && screen.contains(box.max())) << "on the screen";
        EXPECT_TRUE(holdsItsText(hint)) << "on one line, not cut off";
        // The limit is in screen pixels, so it depends on the scale: a font size of 16 passes at a
        // scale of 1.5, which gives 24, and fails at 1.
        EXPECT_GE(static_cast<float>(object(hint).findComponent<Text>()->fontSize) *
                      scene().system<platform::UiSystem>().scale(),
                  24.0f)
            << "large enough to read at a glance";
        for (const std::string& other : others) EXPECT_FALSE(overlap(box, boxOf(other))) << "over " << other;
        // Added only after its own comparisons, so a hint never meets itself: the first is held
        // against seven boxes, the second against eight, the third against nine.
        others.push_back(hint);  // nor over each other
    }
}

TEST_P(LevelScreens, TheEndSceneFitsAndDoesNotOverlap) {
    open("End");
    game.seconds(1.5);
    look("Canvas", "end");
}

// Each of the three tests runs once per screen, six runs in all.
INSTANTIATE_TEST_SUITE_P(Screens, LevelScreens,
                         ::testing::Values(Screen{1280, 720, "1280x720"}, Screen{2340, 1080, "2340x1080"}),
                         [](const auto& info) { return std::string(info.param.name); });
