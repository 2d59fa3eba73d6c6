// The level loader: a loading screen that waits three seconds, loads the level scene with its
// activation held, fades its black panel in and only then lets the level replace the scene.
#include "menus/AsyncLoadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

#include "menus/Fader.h"
#include "platform/UiTestHelpers.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/UiControls.h"
#include "support/WasmSkips.h"

using namespace platform;
using game::AsyncLoadManager;
using game::Fader;
using testing_support::TestGame;

namespace {

// A level read on a worker thread that is ready only once the test opens its gate; the gate opens
// at the end of the test whatever happens, so the worker never outlives it waiting.
class GatedLevel final : public SceneSource {
  public:
    struct Blueprint final : SceneBlueprint {
        void build(Scene& scene) const override { scene.createObject("Marker"); }
    };
    GatedLevel() : gate_(opened_.get_future().share()) {}
    ~GatedLevel() override { open(); }
    std::shared_ptr<const SceneBlueprint> prepare() const override {
        gate_.wait();
        return std::make_shared<Blueprint>();
    }
    void open() {
        if (!isOpen_.exchange(true)) opened_.set_value();
    }

  private:
    std::promise<void> opened_;
    std::shared_future<void> gate_;
    std::atomic<bool> isOpen_{false};
};

struct AsyncLoadManagerTest : ::testing::Test {
    TestGame game;
    AsyncLoadManager* loader = nullptr;
    Component* caller = nullptr;  // the panel that starts the load runs its sequence
    PanelGroup* black = nullptr;

    void SetUp() override {
        for (const char* name : {"Level1", "Level2", "Level3", "LevelSelection"})
            game.engine.scenes().add(name, [](Scene& scene) { scene.createObject("Marker"); });
        game.build([this](Scene& scene) {
            caller = &scene.createObject("Panel").addComponent<PanelGroup>();
            SceneObject& screen = ui_test::element(scene, "Loader", {960, 540}, {1920, 1080});
            screen.addComponent<PanelGroup>().alpha = 0.0f;
            loader = &screen.addComponent<AsyncLoadManager>();
            loader->tweenTime = 0.5f;
            loader->loadingCircleRotateSpeed = 90.0f;
            SceneObject& circle = ui_test::element(scene, "Circle", {960, 540}, {200, 200}, &screen);
            loader->loadingCircle = &circle.addComponent<Image>();
            SceneObject& blackPanel = ui_test::element(scene, "Black", {960, 540}, {1920, 1080}, &screen);
            black = &blackPanel.addComponent<PanelGroup>();
            black->alpha = 0.0f;
            loader->blackPanelCG = black;
            SceneObject& fader = ui_test::element(scene, "Fader", {960, 540}, {1920, 1080});
            fader.addComponent<PanelGroup>().blocksInput = false;
            fader.addComponent<Fader>();
        });
    }
    void start(int index) { caller->startSequence(loader->LoadAsync(index)); }
};

}  // namespace

TEST_F(AsyncLoadManagerTest, LoadsTheNumberedLevelAfterThreeSecondsAndTheBlackFade) {
    game.frames(1);
    start(3);
    game.seconds(0.5);
    EXPECT_NEAR(loader->object().findComponent<PanelGroup>()->alpha, 1.0f, 0.01f) << "the screen faded in";
    game.seconds(2.45);
    EXPECT_FALSE(loader->loadInProgress()) << "nothing loads before three seconds of game time";
    game.seconds(0.1);
    ASSERT_TRUE(loader->loadInProgress());
    EXPECT_EQ(loader->loadInProgress()->sceneName(), "Level3");
    EXPECT_GT(black->alpha, 0.0f) << "a ready load starts the black fade in the frame it began";
    EXPECT_EQ(game.engine.activeSceneName(), "Test") << "the activation waits for the black panel";
    game.seconds(0.5);
    EXPECT_EQ(game.engine.activeSceneName(), "Level3");
}

// A level that is not ready at the first check: the loading screen waits for it, frame after
// frame, before the black panel fades in; then the level replaces the screen.
TEST_F(AsyncLoadManagerTest, WaitsForALevelThatIsNotReadyAtTheFirstCheck) {
    SKIP_WITHOUT_THREADS();
    auto level = std::make_shared<GatedLevel>();
    game.engine.scenes().add("Level4", level);
    struct OpenAtTheEnd {
        GatedLevel& level;
        ~OpenAtTheEnd() { level.open(); }
    } openAtTheEnd{*level};
    start(4);
    game.seconds(3.1);
    ASSERT_TRUE(loader->loadInProgress());
    game.seconds(2.0);
    EXPECT_LE(loader->loadInProgress()->progress(), AsyncLoadManager::kReadyProgress);
    EXPECT_EQ(black->alpha, 0.0f) << "no black fade while the level is not ready";
    EXPECT_EQ(game.engine.activeSceneName(), "Test");
    level->open();
    ASSERT_TRUE(game.framesUntil([&] { return black->alpha > 0.0f; }, 1.0));
    EXPECT_EQ(game.engine.activeSceneName(), "Test") << "the activation waits for the black panel";
    game.seconds(0.55);
    EXPECT_EQ(game.engine.activeSceneName(), "Level4");
}

TEST_F(AsyncLoadManagerTest, NothingLoadsWhileTimeStands) {
    start(2);
    game.engine.time().timeScale = 0.0f;
    game.seconds(10.0);
    EXPECT_FALSE(loader->loadInProgress());
    game.engine.time().timeScale = 1.0f;
    game.seconds(3.6);
    EXPECT_EQ(game.engine.activeSceneName(), "Level2");
}

TEST_F(AsyncLoadManagerTest, ASecondRequestStartsNoSecondLoad) {
    start(2);
    start(3);
    game.seconds(4.0);
    EXPECT_EQ(game.engine.activeSceneName(), "Level2");
}

TEST_F(AsyncLoadManagerTest, ALevelWithoutASceneIsLoggedAndFadesBackToTheLevelSelection) {
    game.seconds(1.0);
    start(9);
    game.seconds(3.1);
    EXPECT_GE(game.log.countContaining(LogLevel::Error, "\"Level9\""), 1);
    EXPECT_EQ(game.engine.activeSceneName(), "Test");
    game.seconds(1.0);
    EXPECT_EQ(game.engine.activeSceneName(), "LevelSelection");
}

TEST_F(AsyncLoadManagerTest, TheLoadingCircleTurnsClockwiseAtItsSpeed) {
    game.seconds(1.0);
    const Vec3 euler = toEulerDegrees(loader->loadingCircle->object().localRotation);
    EXPECT_NEAR(euler.z, 270.0f, 1.0f) << "90 degrees a second, clockwise";
}
