/*
 * Checks that the intro scene is opened once and then skipped, using the real flag file. The Title
 * scene holds the component under test and Start is empty, so the name of the scene running after
 * one frame tells which way the component decided. The stored flag stays in place between scene
 * loads of one test, which lets a second load of Title act as a later launch.
 */
#include "menus/StartAnimationManager.h"

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "save/NrbfCodec.h"
#include "save/SaveBytes.h"
#include "save/SerializationManager.h"
#include "support/TestGame.h"

using namespace save_tests;
using game::SerializationManager;
using game::StartAnimationManager;

namespace {

class StartAnimationManagerTest : public ::testing::Test {
  protected:
    StartAnimationManagerTest() {
        // The builder runs on each load of Title, so every launch gets a new component that has to
        // learn from the store whether the intro was played.
        game.engine.scenes().add("Title", [](platform::Scene& scene) {
            scene.createObject("Intro check").addComponent<StartAnimationManager>();
        });
        game.engine.scenes().add("Start", [](platform::Scene&) {});
    }

    /// Opens the title scene as a launch does and runs one frame; returns the scene then running.
    std::string launch() {
        EXPECT_TRUE(game.engine.loadSceneNow("Title"));
        game.frames(1);
        return game.engine.activeSceneName();
    }

    testing_support::TestGame game;
    // Must stay declared after game: members are initialised in this order, and pathFor answers
    // with a path inside that game's data folder.
    const std::string file = SerializationManager::pathFor("start_animation");
};

StartAnimationManager& managerIn(platform::Scene& scene) {
    return *scene.find("Intro check")->findComponent<StartAnimationManager>();
}

}  // namespace

TEST_F(StartAnimationManagerTest, FirstLaunchPlaysTheIntroAndStoresTrueAtOnce) {
    ASSERT_TRUE(game.engine.loadSceneNow("Title"));
    EXPECT_FALSE(managerIn(game.scene()).hasPlayedOnce());
    // Checked before any frame has run: the flag is written while the scene loads, and the change
    // to Start follows in the next frame.
    EXPECT_EQ(readBytes(file), kStartAnimationTrue);
    game.frames(1);
    EXPECT_EQ(game.engine.activeSceneName(), "Start");
}

TEST_F(StartAnimationManagerTest, LaterLaunchesStayOnTheirScene) {
    EXPECT_EQ(launch(), "Start");
    ASSERT_TRUE(game.engine.loadSceneNow("Title"));
    EXPECT_TRUE(managerIn(game.scene()).hasPlayedOnce());
    game.frames(1);
    EXPECT_EQ(game.engine.activeSceneName(), "Title");
}

TEST_F(StartAnimationManagerTest, UnusableFlagPlaysTheIntroAndKeepsTheFileAside) {
    // This is a well-formed file holding an integer where a bool is expected. It decodes, yet it
    // is treated like a damaged one: logged, replaced by true and kept as a copy.
    const Bytes wrongShape = game::encodeNrbf(std::int32_t{1});
    writeBytes(file, wrongShape);
    EXPECT_EQ(launch(), "Start");
    EXPECT_EQ(game.log.count(platform::LogLevel::Error, "Can't load file on path" + file), 1);
    EXPECT_EQ(readBytes(file), kStartAnimationTrue);
    EXPECT_EQ(readBytes(file + ".corrupt"), wrongShape);
}
