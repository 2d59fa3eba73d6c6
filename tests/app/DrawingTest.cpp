// The drawing path, headless: the demo scene drawn onto an offscreen surface by the same code as
// the window, checked pixel by pixel where each kind of thing should show; quality presets; the
// text cache; and the headless runner's screenshot.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/draw/Canvas.h"
#include "app/draw/Drawer.h"
#include "app/draw/TextCache.h"
#include "app/draw/WorldView.h"
#include "autoplay/DemoScene.h"
#include "game/GameComponents.h"
#include "platform/content/EngineComponents.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Quality.h"
#include "platform/core/Scene.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/Rendering.h"
#include "support/TestGame.h"
#include "support/WasmSkips.h"

namespace {

using namespace platform;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Rgb {
    int r, g, b;
    int brightness() const { return r + g + b; }
};

class DemoDrawing : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        registerEngineComponents(ComponentTypes::global());
        game::registerGameComponents(ComponentTypes::global());
        app::registerDemoComponents(ComponentTypes::global());
        std::string error;
        canvas = app::Canvas::openOffscreen(kWidth, kHeight, error);
        ASSERT_TRUE(canvas) << error;
        auto font = app::findFontFile();
        ASSERT_TRUE(font) << "fonts-dejavu-core is installed by the set-up script";
        text = std::make_unique<app::TextCache>(canvas->renderer(), *font);
        drawer = std::make_unique<app::Drawer>(*canvas, text.get());
        game.engine.input().setScreenSize(kWidth, kHeight);
        app::addDemoScene(game.engine.scenes(), std::filesystem::path(QUORVANE_SOURCE_DIR) / "content");
        ASSERT_TRUE(game.engine.loadSceneNow(app::kDemoSceneName))
            << game.engine.lastLoadError().value_or("");
    }
    void TearDown() override {
        drawer.reset();
        text.reset();
        canvas.reset();
        TTF_Quit();
    }

    /// Runs `frames` frames, drawing each, and reads back the last.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            game.frames(1);
            drawer->draw(game.engine);
        }
        pixels.assign(static_cast<std::size_t>(kWidth * kHeight), 0);
        ASSERT_EQ(SDL_RenderReadPixels(canvas->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       kWidth * 4),
                  0);
    }

    Rgb at(Vec2 p) const {
        const int x = std::clamp(static_cast<int>(p.x), 0, kWidth - 1),
                  y = std::clamp(static_cast<int>(p.y), 0, kHeight - 1);
        const Uint32 v = pixels[static_cast<std::size_t>(y * kWidth + x)];
        return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>(v & 0xFF)};
    }

    /// Pixels in the box around `center` that are clearly not the dark background.
    int litPixels(Vec2 center, float half) const {
        int lit = 0;
        for (float y = center.y - half; y <= center.y + half; y += 1.0f)
            for (float x = center.x - half; x <= center.x + half; x += 1.0f)
                if (at({x, y}).brightness() > 120) ++lit;
        return lit;
    }

    app::WorldView view() {
        const FollowCamera* camera = FollowCamera::main(game.scene());
        return app::WorldView(camera->viewCenter(), camera->orthographicSize, kWidth, kHeight);
    }
    Vec2 worldObject(const char* path) { return view().toScreen(Vec2(game.scene().find(path)->position())); }
    Rect uiBox(const char* path) {
        return game.scene().system<platform::UiSystem>().screenRect(
            *game.scene().find(path)->findComponent<UiRect>());
    }

    testing_support::TestGame game;
    std::unique_ptr<app::Canvas> canvas;
    std::unique_ptr<app::TextCache> text;
    std::unique_ptr<app::Drawer> drawer;
    std::vector<Uint32> pixels;
};

TEST_F(DemoDrawing, EveryKindOfThingShowsWhereItStands) {
    run(90);
    // Shapes: a block with its icon, a coin, an enemy hull, the orbiting ship.
    for (const char* shape : {"Block heart", "Block speed", "Coin 2", "Enemy", "Drone", "Heavy", "Rock"}) {
        const Rgb c = at(worldObject(shape));
        EXPECT_GT(c.brightness(), 150) << shape;
    }
    const Rgb heart = at(worldObject("Block heart"));
    EXPECT_GT(heart.r, heart.g + 60) << "the heart icon is red";
    EXPECT_GT(litPixels(worldObject("Ship"), 12), 100) << "the ship";

    // A trail: lit along the points it recorded behind the ship.
    const auto* trail = game.scene().find("Ship")->findComponent<Trail>();
    ASSERT_GT(trail->points().size(), 5u);
    const Vec2 middle = trail->points()[trail->points().size() / 2].position;
    EXPECT_GT(litPixels(view().toScreen(middle), 3), 20) << "the trail";

    // Particles: the looping burst fills the area round the explosion.
    EXPECT_GT(litPixels(worldObject("Explosion"), 100), 200) << "the explosion's particles";

    // UI: title text, the panel at its alpha over the stars, buttons, the joystick's knob.
    const Rect title = game.scene().system<platform::UiSystem>().screenRect(
        *game.scene().find("Canvas/Title")->findComponent<UiRect>());
    EXPECT_GT(litPixels(title.center(), title.size.y * 0.4f), 100) << "the title's text";
    const Rgb panel = at(uiBox("Canvas/Panel").min + Vec2(6, uiBox("Canvas/Panel").size.y * 0.5f));
    EXPECT_GT(panel.b, panel.r) << "the panel's dark blue";
    EXPECT_LT(panel.brightness(), 200);
    const Rgb play = at(uiBox("Canvas/Panel/Play").min + Vec2(8, 8));
    const Rgb locked = at(uiBox("Canvas/Panel/Locked").min + Vec2(8, 8));
    EXPECT_GT(play.g, 100) << "an interactable button in its own colour";
    EXPECT_LT(locked.g, play.g) << "a button that is not interactable is drawn faded";
    const Rgb on = at(uiBox("Canvas/Panel/Music").min + Vec2(uiBox("Canvas/Panel/Music").size.x * 0.3f,
                                                             uiBox("Canvas/Panel/Music").size.y * 0.5f));
    const Rgb off = at(uiBox("Canvas/Panel/Sound").min + Vec2(uiBox("Canvas/Panel/Sound").size.x * 0.7f,
                                                              uiBox("Canvas/Panel/Sound").size.y * 0.5f));
    EXPECT_GT(on.g, on.r + 40) << "a toggle that is on shows green";
    EXPECT_LT(std::abs(off.g - off.r), 30) << "one that is off shows grey";
    const Rgb knob = at(uiBox("Canvas/Joystick").center());
    EXPECT_GT(knob.brightness(), 500) << "the joystick's knob";
    const Rgb fire = at(uiBox("Canvas/Fire").center() + Vec2(0, uiBox("Canvas/Fire").size.y * 0.35f));
    EXPECT_GT(fire.r, fire.g + 50) << "the fire button";
}

TEST_F(DemoDrawing, APressedButtonIsDrawnDarker) {
    run(1);
    const Vec2 spot = uiBox("Canvas/Fire").center() + Vec2(0, uiBox("Canvas/Fire").size.y * 0.35f);
    const Rgb before = at(spot);
    game.engine.input().actionDown(InputAction::Fire);
    run(1);
    ASSERT_TRUE(game.scene().find("Canvas/Fire")->findComponent<Button>()->isPressed());
    EXPECT_LT(at(spot).r, before.r - 20);
}

TEST_F(DemoDrawing, TheLowPresetDropsTrailsAndThinsParticles) {
    run(90);
    const auto* trail = game.scene().find("Ship")->findComponent<Trail>();
    const int sparksHigh = litPixels(worldObject("Explosion"), 100);
    game.engine.quality().setCurrentIndex(0);
    run(1);
    const Vec2 tailNow = view().toScreen(trail->points()[trail->points().size() / 2].position);
    EXPECT_LT(litPixels(tailNow, 3), 10) << "no trail on the low preset";
    EXPECT_LT(litPixels(worldObject("Explosion"), 100), sparksHigh * 0.6) << "fewer particles";
}

TEST_F(DemoDrawing, LabelsAreRenderedOnceAndAgainOnlyWhenTheirTextChanges) {
    run(2);
    const auto made = text->texturesMade();
    EXPECT_GT(made, 5u);
    run(30);
    EXPECT_EQ(text->texturesMade(), made) << "steady labels are never rendered again";
    game.scene().find("Canvas/HUD Score")->findComponent<Text>()->text = "SCORE: 140";
    run(1);
    EXPECT_EQ(text->texturesMade(), made + 1);
    // The old score's texture is dropped once it has not been drawn for a while.
    const auto cached = text->size();
    run(static_cast<int>(app::TextCache::kKeepFrames) + 2);
    EXPECT_EQ(text->size(), cached - 1);
}

TEST_F(DemoDrawing, ControlsAreDrawnIntoTexturesOnceAndAFadeLeavesNoneBehind) {
    run(2);
    const auto made = drawer->pictures().texturesMade();
    EXPECT_GT(made, 3u) << "the joystick, the buttons, the panel";
    const auto steady = drawer->pictures().size();
    run(30);
    EXPECT_EQ(drawer->pictures().texturesMade(), made) << "steady controls are never drawn again";

    // The panel fades out and in again: a few textures on the way, all dropped once it is steady.
    auto& panel = game.scene().find("Canvas/Panel")->addComponent<PanelGroup>();
    for (int frame = 0; frame <= 60; ++frame) {
        panel.alpha = std::abs(1.0f - static_cast<float>(frame) / 30.0f);
        run(1);
    }
    EXPECT_GT(drawer->pictures().texturesMade(), made);
    run(static_cast<int>(app::PictureCache::kKeepFrames) + 2);
    EXPECT_EQ(drawer->pictures().size(), steady);

    // A renderer that lost its textures has them made again, and the frame still shows the controls
    // and the labels.
    const auto labels = text->texturesMade();
    drawer->texturesLost(true);
    run(1);
    EXPECT_EQ(drawer->pictures().size(), steady);
    EXPECT_GT(text->texturesMade(), labels);
    EXPECT_GT(at(uiBox("Canvas/Panel/Play").min + Vec2(8, 8)).g, 100);
}

TEST_F(DemoDrawing, AVeilOverTheWholeScreenLooksTheSameDrawnIntoWhatLiesUnderIt) {
    // A veil over the whole screen is folded into the colours beneath it; the same veil one pixel
    // short of the edges is blended as any image is. Inside the edges the two pictures agree, but
    // for glow that piles up past white, which the folded veil leaves brighter.
    struct Case {
        const char* name;
        Color color;
    };
    for (const Case& veil : {Case{"dimming", {0, 0, 0, 0.5f}}, Case{"coloured", {0.9f, 0.6f, 0.2f, 0.3f}},
                             Case{"opaque", {0.1f, 0.1f, 0.2f, 1.0f}}}) {
        SCOPED_TRACE(veil.name);
        run(60);
        SceneObject& object = game.scene().createObject("Veil", game.scene().find("Canvas"));
        auto& area = object.addComponent<UiRect>();
        area.anchorMin = Vec2(0.0f);
        area.anchorMax = Vec2(1.0f);
        area.size = Vec2(0.0f);
        object.addComponent<Image>().color = veil.color;
        auto draw = [&] {
            drawer->draw(game.engine);
            std::vector<Uint32> out(static_cast<std::size_t>(kWidth * kHeight));
            EXPECT_EQ(SDL_RenderReadPixels(canvas->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(),
                                           kWidth * 4),
                      0);
            return out;
        };
        const std::vector<Uint32> folded = draw();
        area.size = Vec2(-6.0f);  // a few pixels short of every edge: blended
        const std::vector<Uint32> blended = draw();
        int agree = 0, inside = 0;
        for (int y = 8; y < kHeight - 8; ++y)
            for (int x = 8; x < kWidth - 8; ++x) {
                const Uint32 a = folded[static_cast<std::size_t>(y * kWidth + x)];
                const Uint32 b = blended[static_cast<std::size_t>(y * kWidth + x)];
                int worst = 0;
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                     static_cast<int>((b >> shift) & 0xFF)));
                ++inside;
                if (worst <= 3) ++agree;
            }
        EXPECT_GT(agree, inside * 0.99) << agree << " of " << inside << " pixels agree";
        object.destroy();
    }
}

TEST(HeadlessRunner, WritesAScreenshotOfTheLastFrameAndRefusesBadInput) {
    SKIP_WITHOUT_PROCESSES();
    const std::string binary = QUORVANE_BINARY;
    const std::string dir = testing::TempDir() + "quorvane-headless-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string shot = dir + "/shot.png";
    std::filesystem::remove(shot);
    const std::string quiet = " >/dev/null 2>&1";
    const std::string common = " --headless --data-dir " + dir + " --seed 3";
    ASSERT_EQ(
        std::system((binary + common + " --scene Demo --frames 30 --screenshot " + shot + quiet).c_str()), 0);
    SDL_Surface* image = IMG_Load(shot.c_str());
    ASSERT_NE(image, nullptr) << IMG_GetError();
    EXPECT_EQ(image->w, 1280);
    EXPECT_EQ(image->h, 720);
    SDL_FreeSurface(image);

    EXPECT_NE(std::system((binary + common + " --scene NoSuchScene" + quiet).c_str()), 0);
    EXPECT_NE(std::system((binary + " --frames nope" + quiet).c_str()), 0);
    EXPECT_NE(
        std::system((binary + common + " --screenshot " + dir + "/missing/folder/x.png" + quiet).c_str()), 0)
        << "a screenshot that cannot be written is a failure";
    EXPECT_EQ(std::system((binary + " --help" + quiet).c_str()), 0);
    std::filesystem::remove_all(dir);
}

// Runs the real executable with `arguments`, its output kept in `dir`/run.log; the exit code.
int runGame(const std::string& prefix, const std::string& arguments, const std::string& dir) {
    const std::string command = prefix + QUORVANE_BINARY + arguments + " >" + dir + "/run.log 2>&1";
    return std::system(command.c_str());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Counts the pixels of `shot` inside the rectangle that `is` picks.
template <class Pick>
int countPixels(SDL_Surface* shot, SDL_Rect area, Pick is) {
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    int count = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            const Uint32 p = static_cast<const Uint32*>(rgb->pixels)[y * rgb->pitch / 4 + x];
            if (is(Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                       static_cast<int>(p & 0xFF)}))
                ++count;
        }
    SDL_FreeSurface(rgb);
    return count;
}

/// What four seconds into the first level must show: the ship in the middle of the view (it flies
/// there until the dialogue ends), and the dialogue's line in the bottom bar.
void expectTheLevelsOpening(const std::string& png) {
    SDL_Surface* shot = IMG_Load(png.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    ASSERT_EQ(shot->w, 1280);
    ASSERT_EQ(shot->h, 720);
    const auto shipColoured = [](Rgb c) { return c.b > 120 && c.b > c.r + 40; };
    EXPECT_GT(countPixels(shot, {600, 320, 80, 80}, shipColoured), 200) << "the ship at the centre";
    const auto text = [](Rgb c) { return c.brightness() > 600; };
    EXPECT_GT(countPixels(shot, {0, 630, 1280, 90}, text), 500) << "the dialogue line in the bottom bar";
    EXPECT_EQ(countPixels(shot, {0, 640, 1280, 80}, shipColoured), 0) << "the bar hides the field";
    SDL_FreeSurface(shot);
}

// The first level, played for four seconds by the real executable: headless, and in a real window
// on a virtual X display when Xvfb is there (the set-up script installs it).
TEST(Runner, ShowsTheFirstLevelsOpeningHeadlessAndInAWindow) {
    SKIP_WITHOUT_PROCESSES();
    const std::string dir = testing::TempDir() + "quorvane-level-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string run = " --data-dir " + dir + " --seed 5 --scene Level1 --frames 240 --screenshot ";
    ASSERT_EQ(runGame("", " --headless" + run + dir + "/headless.png", dir), 0) << readFile(dir + "/run.log");
    expectTheLevelsOpening(dir + "/headless.png");
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
        // The X server's GL driver, loaded at run time, keeps a few small blocks until exit; leak
        // reports on it say nothing about our code, so the sanitizer build only checks for errors here.
        const std::string env =
            "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' ";
        ASSERT_EQ(runGame(env, run + dir + "/window.png", dir), 0) << readFile(dir + "/run.log");
        expectTheLevelsOpening(dir + "/window.png");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
