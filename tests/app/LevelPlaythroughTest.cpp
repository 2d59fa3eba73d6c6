// The first level played headless through the front end's own input mapping, as a player does it:
// finger taps at screen positions and keys. Lose on purpose, replay, pause with Escape and resume,
// then win a small version of the level and find the progress saved.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <functional>

#include "app/InputMapper.h"
#include "autoplay/Autopilot.h"
#include "level/LevelScene.h"
#include "level/WaveSystem.h"
#include "platform/core/StaticState.h"
#include "platform/ui/PanelGroup.h"
#include "save/CoinManager.h"
#include "save/LevelManager.h"
#include "save/ScoreManager.h"
#include "shared/Health.h"
#include "shared/PlayerShip.h"
#include "shared/StatController.h"

using namespace platform;
using namespace game;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

/// The key's place on the keyboard. SDL looks it up only once its video is started, which these
/// tests do not do: without this every key would share place 0, and a key held would swallow the
/// next one pressed.
SDL_Scancode scancodeOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
            return SDL_SCANCODE_LEFT;
        case SDLK_RIGHT:
            return SDL_SCANCODE_RIGHT;
        case SDLK_UP:
            return SDL_SCANCODE_UP;
        case SDLK_DOWN:
            return SDL_SCANCODE_DOWN;
        case SDLK_ESCAPE:
            return SDL_SCANCODE_ESCAPE;
        case SDLK_SPACE:
            return SDL_SCANCODE_SPACE;
        default:
            return SDL_SCANCODE_UNKNOWN;
    }
}

struct Playthrough : ::testing::Test, level_test::LevelScene {
    app::InputMapper mapper{game.engine};
    std::array<SDL_Keycode, 2> steering{SDLK_UNKNOWN, SDLK_UNKNOWN};

    void SetUp() override { mapper.setScreen(kWidth, kHeight, Vec2(1.0f)); }

    void sdlKey(SDL_Keycode key, SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = code;
        mapper.handle(e);
    }
    void press(SDL_Keycode key) {
        sdlKey(key, scancodeOf(key), true);
        game.frames(1);
        sdlKey(key, scancodeOf(key), false);
        game.frames(1);
    }
    /// A finger tap on the centre of the object at `path`.
    void fingerTap(const std::string& path) {
        const Vec2 at = scene().system<platform::UiSystem>().screenCenter(object(path));
        SDL_Event e{};
        e.tfinger.fingerId = 7;
        e.tfinger.x = at.x / kWidth;
        e.tfinger.y = at.y / kHeight;
        e.type = SDL_FINGERDOWN;
        mapper.handle(e);
        game.frames(1);
        e.type = SDL_FINGERUP;
        mapper.handle(e);
        game.frames(1);
    }
    /// Holds the arrow keys that point the ship (roughly) at `target`, letting go of the others.
    void steerTowards(Vec2 target) {
        const Vec2 d = target - Vec2(PlayerShip::current->position());
        const SDL_Keycode horizontal =
            std::abs(d.x) > 0.4f * glm::length(d) ? (d.x > 0 ? SDLK_RIGHT : SDLK_LEFT) : SDLK_UNKNOWN;
        const SDL_Keycode vertical =
            std::abs(d.y) > 0.4f * glm::length(d) ? (d.y > 0 ? SDLK_UP : SDLK_DOWN) : SDLK_UNKNOWN;
        const std::array<SDL_Keycode, 2> wanted{horizontal, vertical};
        for (std::size_t i = 0; i < 2; ++i) {
            if (steering[i] == wanted[i]) continue;
            if (steering[i] != SDLK_UNKNOWN) sdlKey(steering[i], scancodeOf(steering[i]), false);
            if (wanted[i] != SDLK_UNKNOWN) sdlKey(wanted[i], scancodeOf(wanted[i]), true);
            steering[i] = wanted[i];
        }
    }
    /// The nearest enemy of the current wave still alive, if any.
    SceneObject* nearestEnemy() {
        SceneObject* best = nullptr;
        for (auto& health : *get<WaveSystem>("Level/Driver").currentEnemies) {
            if (!health || health->aliveStatus() == Health::State::Dead) continue;
            if (!best || glm::distance(health->object().position(), PlayerShip::current->position()) <
                             glm::distance(best->position(), PlayerShip::current->position()))
                best = &health->object();
        }
        return best;
    }
    /// The nearest explosive block still standing, if any.
    SceneObject* nearestExplosive() {
        SceneObject* best = nullptr;
        const Vec2 ship(PlayerShip::current->position());
        std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
            if (o.tag == "boomBlock" && o.isActiveInScene() &&
                (!best ||
                 glm::distance(Vec2(o.position()), ship) < glm::distance(Vec2(best->position()), ship)))
                best = &o;
            for (std::size_t i = 0; i < o.childCount(); ++i) visit(o.child(i));
        };
        for (std::size_t i = 0; i < scene().rootCount(); ++i) visit(scene().root(i));
        return best;
    }
    /// Flies at the wave's ships (or at what `target` gives), firing or not, until `done` holds;
    /// false after `seconds`.
    template <class Done>
    bool chaseEnemies(bool fire, double seconds, Done done, SceneObject* (Playthrough::*target)() = nullptr) {
        if (fire) sdlKey(SDLK_SPACE, SDL_SCANCODE_SPACE, true);
        bool reached = false;
        for (int frame = 0; frame < seconds * 60 && !(reached = done()); ++frame) {
            if (SceneObject* enemy = target ? (this->*target)() : nearestEnemy())
                steerTowards(Vec2(enemy->position()));
            game.frames(1);
        }
        if (fire) sdlKey(SDLK_SPACE, SDL_SCANCODE_SPACE, false);
        // The key is read before it is cleared: the order in which arguments are worked out is open.
        for (SDL_Keycode& held : steering)
            if (const SDL_Keycode key = std::exchange(held, SDLK_UNKNOWN); key != SDLK_UNKNOWN)
                sdlKey(key, scancodeOf(key), false);
        return reached;
    }
    bool shown(const std::string& path) {
        return scene().find(path) && scene().find(path)->isActiveInScene();
    }
};

}  // namespace

TEST_F(Playthrough, LoseReplayPauseResumeAndWinWithTheProgressSaved) {
    open("Level1");
    game.seconds(1.0);  // the dialogue's bars slide in
    fingerTap("Level/Canvas/Dialogue/Overlay/Skip");
    game.seconds(3.0);  // the first wave's announcement

    // Lose on purpose: fly into an explosive block, which destroys a ship.
    ASSERT_TRUE(chaseEnemies(
        false, 120.0, [&] { return shown("Level/Canvas/LosePanel"); }, &Playthrough::nearestExplosive));
    game.seconds(1.0);
    EXPECT_FALSE(shown("Level/Canvas/WinPanel"));
    const int lostScore = StatController::instance->sceneScoreAmount;
    fingerTap("Level/Canvas/LosePanel/Replay");
    ASSERT_TRUE(untilReplaced());
    EXPECT_EQ(game.engine.activeSceneName(), "Level1");

    // A fresh try, cut down to one wave of one drifter.
    auto& waves = get<WaveSystem>("Level/Driver");
    waves.enemyConfigs.resize(1);
    waves.enemyConfigs[0].enemies.resize(1);
    waves.enemyConfigs[0].enemies[0].amount = 1;
    game.seconds(1.0);
    fingerTap("Level/Canvas/Dialogue/Overlay/Skip");
    game.seconds(4.5);  // until the wave's announcement hands back the controls

    press(SDLK_ESCAPE);
    EXPECT_TRUE(shown("Level/Canvas/PausePanel"));
    game.seconds(1.0);
    EXPECT_EQ(game.engine.time().timeScale, 0.0f);
    press(SDLK_ESCAPE);
    EXPECT_EQ(game.engine.time().timeScale, 1.0f);
    game.seconds(1.0);
    EXPECT_FALSE(shown("Level/Canvas/PausePanel"));

    // Enemies fall only to the player's shots: the autopilot flies this part, through the same
    // stick and fire button.
    app::Autopilot pilot;
    bool won = false;
    for (int frame = 0; frame < 120 * 60 && !(won = shown("Level/Canvas/WinPanel")); ++frame) {
        pilot.beforeFrame(game.engine);
        game.frames(1);
    }
    ASSERT_TRUE(won);
    game.seconds(1.0);
    EXPECT_FALSE(shown("Level/Canvas/LosePanel"));
    const int score = StatController::instance->sceneScoreAmount;
    const int coins = CoinManager::GetAmount();
    EXPECT_GE(score, 20);

    // What a later launch reads back from the save files: the records start afresh and load.
    StaticState::resetAll();
    EXPECT_EQ(LevelManager::levelsUnlocked(), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(ScoreManager::highScores()[0], std::max(score, lostScore));
    EXPECT_EQ(CoinManager::GetAmount(), coins);
}
