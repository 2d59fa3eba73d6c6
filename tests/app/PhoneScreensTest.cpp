// Every shipped screen on a phone held sideways, 844 x 390 CSS pixels, bare and with the insets
// of a phone with a notch and a home bar (47 pixels left and right, 21 at the bottom), walked
// through as a player taps: every button and toggle shown is at least 44 pixels on its short
// side, the size touch screens ask for, and everything the player reads or touches lies inside
// the safe area (the backdrops that reach the screen's edges aside).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "level/LevelScene.h"
#include "platform/core/Input.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"
#include "save/ControlsManager.h"
#include "save/SerializationManager.h"
#include "shared/Health.h"
#include "shared/PlayerShip.h"

using namespace platform;

namespace {

// Each test here runs once for every Phone, opening shipped scenes, tapping from page to page and
// letting game time pass before calling look on what is shown. SetUp fixes the screen size and
// insets before the test opens a scene. The look method walks the UI in drawing order, leaves out
// what is hidden or is neither a control nor text, and measures the rest in screen pixels. Its
// checks do not stop at the first failure, so one run reports every offender.
struct Phone {
    SafeAreaInsets insets;
    const char* name;
};

constexpr float kThumbPixels = 44.0f;

class PhoneScreens : public ::testing::TestWithParam<Phone>, public level_test::LevelScene {
  protected:
    void SetUp() override {
        // The same 844 and 390 are used again in look to work out the safe area, so change them
        // together.
        game.engine.input().setScreenSize(844, 390);
        game.engine.input().setSafeArea(GetParam().insets);
        game::SerializationManager::Save("start_animation", true);  // no intro: the title stays
    }

    /// Checks what the running scene shows now, as `screen`.
    void look(const std::string& screen) {
        SCOPED_TRACE(screen);
        UiSystem& ui = scene().system<platform::UiSystem>();
        const SafeAreaInsets in = GetParam().insets;
        // A corner and a size. With the notch the corner is 47,0 and the size 750 x 369, so the
        // area ends at 797,369.
        const Rect safe{{in.left, in.top}, {844.0f - in.left - in.right, 390.0f - in.top - in.bottom}};
        int controls = 0;
        std::vector<SceneObject*> shown;
        ui.drawOrder(shown);
        for (SceneObject* object : shown) {
            // The centre decides whether an object counts as on the screen, so one that is partly
            // scrolled away is still measured while its centre is on the canvas.
            const UiRect& area = *object->findComponent<UiRect>();
            // Pages scrolled away and what is faded out are not on the screen.
            if (groupAlpha(*object) <= 0.0f || !ui.canvasRect().contains(area.rect().center())) continue;
            const bool control = object->findComponent<Button>() || object->findComponent<Toggle>();
            const Text* label = object->findComponent<Text>();
            // Pictures that are neither pressed nor read are passed over, which is what lets
            // backdrops reach the edges.
            if (!control && !(label && !label->text.empty())) continue;
            const Rect box = ui.drawnScreenRect(area);
            if (control) {
                ++controls;
                // The shorter side decides, with a little room for rounding: 43.99 passes and 43.9
                // does not.
                EXPECT_GE(std::min(box.width(), box.height()), kThumbPixels - 0.01f)
                    << object->name << " is " << box.width() << " x " << box.height() << " pixels";
            }
            EXPECT_TRUE(box.min.x >= safe.min.x - 0.5f && box.min.y >= safe.min.y - 0.5f &&
                        box.max().x <= safe.max().x + 0.5f && box.max().y <= safe.max().y + 0.5f)
                << object->name << " reaches out of the safe area: " << box.min.x << "," << box.min.y
                << " to " << box.max().x << "," << box.max().y;
        }
        // Without this, a scene that showed nothing would pass, since the loop would have nothing
        // to check.
        EXPECT_GT(controls, 0) << "a screen with nothing to press";
    }

    void menu(const std::string& path) { tap("Canvas/" + path); }
    // A failure in here ends only this helper; the test that called it carries on.
    void showsOnly(const std::string& panel) {
        for (const char* p : {"MenuPanel", "InfoPanel", "SettingsPanel", "ControlsPanel", "KeysPanel"})
            ASSERT_EQ(object(std::string("Canvas/") + p).isActiveInScene(), panel == p) << p;
    }
};

// GoogleTest finds this by the namespace of Phone, so it has to stay in the same one.
void PrintTo(const Phone& phone, std::ostream* out) {
    *out << phone.name;
}

}  // namespace

TEST_P(PhoneScreens, TheTitleAndEveryPageOfTheMenu) {
    open("Title");
    game.seconds(1.1);
    look("title");
    open("Menu");
    game.seconds(1.1);
    look("menu");
    menu("MenuPanel/Information");
    // Proves that the tap changed the page; otherwise look could measure the old page under the
    // new name.
    showsOnly("InfoPanel");
    look("information");
    menu("InfoPanel/Back");
    menu("MenuPanel/Settings");
    showsOnly("SettingsPanel");
    look("settings");
    menu("SettingsPanel/Controls");
    showsOnly("ControlsPanel");
    look("controls");
    menu("ControlsPanel/Keys");
    showsOnly("KeysPanel");
    look("keys and buttons");
    menu("KeysPanel/Up/Key");
    look("keys and buttons, waiting for a key");
}

TEST_P(PhoneScreens, EveryLevelPageAndEveryShipOfTheShop) {
    open("LevelSelection");
    game.seconds(1.1);
    // Each page is looked at before the tap that leaves it, so the first one is covered too.
    for (int page = 1; page <= 5; ++page) {
        look("level page " + std::to_string(page));
        menu("LevelSelect/NextPage");
        game.seconds(0.6);
    }
    menu("LevelSelect/Shop");
    game.seconds(0.6);
    ASSERT_TRUE(object("Canvas/Shop").isActiveInScene());
    for (int page = 1; page <= 3; ++page) {
        look("shop page " + std::to_string(page));
        menu("Shop/NextPage");
        game.seconds(0.6);
    }
}

TEST_P(PhoneScreens, ALevelItsDialogueItsPanelsAndTheEnd) {
    open("Level1");
    game.seconds(1.0);
    look("dialogue");
    game.seconds(10.0);
    look("flight");
    tap("Level/Canvas/GameControls/Pause");
    game.seconds(0.5);
    // Time standing still shows that the tap on Pause took effect.
    ASSERT_EQ(game.engine.time().timeScale, 0.0f);
    look("pause");
    tap("Level/Canvas/PausePanel/Resume");
    game.seconds(0.5);
    // Switched on directly, so the level need not be played to its end, and off again below so
    // that it does not cover the losing screen.
    object("Level/Canvas/WinPanel").setSwitchedOn(true);
    game.seconds(1.0);
    look("won");
    object("Level/Canvas/WinPanel").setSwitchedOn(false);
    game::PlayerShip::current->findComponent<game::Health>()->Damage(100);
    game.seconds(1.0);
    look("lost");

    open("Level5");
    // As long as the 1 s and 10 s waited in Level1 above.
    game.seconds(11.0);
    object("Level/Canvas/WinPanel").setSwitchedOn(true);
    game.seconds(1.0);
    look("the last level won");
    open("End");
    game.seconds(1.5);
    look("the end");
}

TEST_P(PhoneScreens, TheSmallestAndTheLargestControlsEitherHanded) {
    for (const int sizeStep : {0, game::ControlChoices::kSteps - 1})
        for (const bool leftHanded : {false, true}) {
            // Both choices are set before the level opens, and each round sets both again because
            // they outlive the scene.
            game::ControlsManager::choices().sizeStep = sizeStep;
            game::ControlsManager::choices().leftHanded = leftHanded;
            open("Level1");
            game.seconds(11.0);
            look("controls at step " + std::to_string(sizeStep) + (leftHanded ? ", left-handed" : ""));
        }
}

// The insets run left, top, right, bottom. The names become part of the test names, so they must
// be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Phones, PhoneScreens,
                         ::testing::Values(Phone{{}, "bare"}, Phone{{47.0f, 0.0f, 47.0f, 21.0f}, "notched"}),
                         [](const auto& info) { return std::string(info.param.name); });
