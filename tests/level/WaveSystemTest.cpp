/*
 * Runs the wave system in a small hand-built scene and checks when waves start, where ships
 * appear, how a wave is announced, and what ends it. Most tests go through one fixture: it builds
 * the scene with the waves held, a release switches them on, and damage to the listed ships moves
 * the system to its next wave or to the win panel. The frame steps between these calls matter,
 * because the system does its checks and fades as frames run. The spawn test replays a seeded
 * random sequence, and the last test reads its level from scene files instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "enemies/DieEnemy.h"
#include "enemies/Drop.h"
#include "enemies/EnemyAI.h"
#include "game/GameComponents.h"
#include "level/WaveSystem.h"
#include "platform/content/EngineComponents.h"
#include "platform/content/SceneListFile.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "shared/Health.h"
#include "support/GameGraphs.h"
#include "support/TestGame.h"

using namespace platform;
using game::Enemy;
using game::EnemyConfiguration;
using game::Health;
using game::WaveSystem;
using testing_support::TestGame;

namespace {

// Switches the wave system on its object off when created, as the level driver does.
struct HoldWaves final : Component {
    QUORVANE_COMPONENT(HoldWaves)
    void onCreate() override { object().findComponent<WaveSystem>()->setEnabled(false); }
};

// Health is the one component these ships carry, enough for the wave system to track them and for
// the tests to kill them with Damage(100).
TemplateRef ship(const char* name = "ship") {
    return Template::make(name, [](SceneObject& root) { root.addComponent<Health>(); });
}

EnemyConfiguration wave(std::vector<Enemy> entries) {
    return EnemyConfiguration{std::move(entries)};
}

// The pointers are null until start() has built the scene, so each test calls start() before it
// touches them.
struct Waves : ::testing::Test {
    TestGame game;
    SceneObject* driver = nullptr;
    WaveSystem* waves = nullptr;
    PanelGroup* indicator = nullptr;
    Text* label = nullptr;
    PanelGroup* controls = nullptr;
    SceneObject* winPanel = nullptr;
    testing_support::SoundBoard sounds;

    // Builds the scene and runs one frame with the waves held, so a test sees the state before the
    // first wave. The configurations are moved into the component; the driver's position can be
    // shifted to tell world from local coordinates.
    void start(std::vector<EnemyConfiguration> configs, Vec3 driverAt = {0, 0, 0}) {
        game.build([&](Scene& s) {
            sounds.addTo(s);
            SceneObject& announcement = s.createObject("wave indicator");
            indicator = &announcement.addComponent<PanelGroup>();
            label = &announcement.addComponent<Text>();
            announcement.setSwitchedOn(false);
            controls = &s.createObject("controls").addComponent<PanelGroup>();
            winPanel = &s.createObject("win");
            winPanel->setSwitchedOn(false);
            driver = &s.createObject("driver");
            driver->localPosition = driverAt;
            waves = &driver->addComponent<WaveSystem>();
            // Added after the WaveSystem because its onCreate looks that component up on the same
            // object and uses the result without a null check.
            driver->addComponent<HoldWaves>();
            waves->enemyConfigs = std::move(configs);
            waves->waveIndicatorCG = indicator;
            waves->waveIndicatorText = label;
            waves->gameControlCG = controls;
            // Time for one direction of the fade: 0.4 s in and 0.4 s out make an announcement of
            // 0.8 s, or 48 frames at 60 a second.
            waves->waveIndicatorTweenTime = 0.4f;
            waves->winPanel = *winPanel;
            // With range 10 and threshold 4, whole coordinates run from -10 to 9, and an x from -3
            // to 3 pushes y out of the middle.
            waves->threshold = 4;
            waves->range = 10;
        });
        game.frames(1);
    }
    // The level driver's release after the dialogue.
    void release() {
        // The frame after the switch is what starts the first wave, so its label, sound and ships
        // can be checked as soon as this returns.
        waves->setEnabled(true);
        game.frames(1);
    }
    int announcements() const { return sounds.plays("wave indicator"); }
    // Needs a wave to have started, since it reads the optional list without checking it. The
    // result is a copy of plain pointers: it keeps the ships of one wave reachable after the
    // system has started its list over for the next.
    std::vector<Health*> current() const {
        std::vector<Health*> out;
        for (auto& h : *waves->currentEnemies) out.push_back(h.get());
        return out;
    }
    // Loops over the copy from current(), so a change to the system's own list during the damage
    // cannot upset the loop.
    void killAll() {
        for (Health* h : current()) h->Damage(100);
    }
};

}  // namespace

TEST_F(Waves, NothingIsAnnouncedOrSpawnedUntilTheLevelDriverSwitchesTheWavesOn) {
    start({wave({{ship(), 3}})});
    game.seconds(5);
    EXPECT_EQ(driver->childCount(), 0u);
    // Before the first wave the list is absent, not empty. An empty list would look like a wave
    // whose ships are all gone.
    EXPECT_FALSE(waves->currentEnemies.has_value());
    EXPECT_EQ(announcements(), 0);
    EXPECT_FALSE(indicator->object().isSwitchedOn());
    // Called by hand while there is no list, to show that the check neither advances the index nor
    // fails on the missing value.
    waves->CheckGenerateWave();
    EXPECT_EQ(waves->currentIndex, 0) << "the check does nothing before the first wave";

    release();
    EXPECT_EQ(label->text, "WAVE 1");
    EXPECT_EQ(announcements(), 1);
    EXPECT_EQ(driver->childCount(), 3u) << "spawned under the wave system";
    EXPECT_EQ(current().size(), 3u);
}

TEST_F(Waves, TheAnnouncementFadesInAndOutEasedWhileTheControlsAreHeld) {
    start({wave({{ship(), 1}})});
    release();
    EXPECT_TRUE(indicator->object().isSwitchedOn());
    EXPECT_FALSE(controls->interactable);
    // The release has already run one frame, yet the fade still stands at its start, so the frame
    // counts below measure from here.
    EXPECT_NEAR(indicator->alpha, 0.0f, 1e-4f);

    game.frames(6);  // 0.1 s: a quarter of the way in, eased in-out cubic
    // A quarter of the way, t = 0.25, gives 4 * t^3 = 4 * 0.015625 = 0.0625.
    EXPECT_NEAR(indicator->alpha, 0.0625f, 1e-3f);
    game.frames(18);  // 0.4 s: fully in
    EXPECT_NEAR(indicator->alpha, 1.0f, 1e-3f);
    game.frames(18);  // 0.7 s: on the way back
    // After 6 + 18 + 18 = 42 frames the way out is at 0.3 of 0.4 s, t = 0.75. The eased value is 1
    // - 0.5^3 / 2 = 0.9375, which leaves an alpha of 1 - 0.9375 = 0.0625.
    EXPECT_NEAR(indicator->alpha, 0.0625f, 1e-3f);
    EXPECT_TRUE(indicator->object().isSwitchedOn());
    EXPECT_FALSE(controls->interactable);

    // Makes 49 frames in total, one more than the 48 of the whole announcement, so the closing
    // step has surely run.
    game.frames(7);  // past 0.8 s
    EXPECT_FALSE(indicator->object().isSwitchedOn());
    EXPECT_TRUE(controls->interactable);
}

// Spawns from a table of seeded draws: the wave's positions and turns must be the draws x, side
// (only for an x inside the band), y and turn, in that order, for every ship.
TEST_F(Waves, SpawnPositionsFollowTheDrawsAndKeepOutOfTheCentralSquareInWorldUnits) {
    constexpr int kShips = 4 * 250;
    // The driver stands away from the origin on purpose: a draw of (3, 5) must give world position
    // (3, 5), whereas using it as a local position would give (103, 55).
    start({wave({{ship(), 250}, {ship(), 250}, {ship(), 250}, {ship(), 250}})}, {100, 50, 0});

    struct Draw {
        int x, y;
        float turn;
    };
    // The expected draws are taken first, then the same seed is set again so the wave system
    // repeats the sequence. One extra or missing draw on either side would shift every later ship.
    Random::seed(777);
    std::vector<Draw> expected;
    for (int i = 0; i < kShips; ++i) {
        Draw d{};
        // The whole-number range leaves out its upper end, so x is one of the 20 values from -10
        // to 9.
        d.x = Random::range(-10, 10);
        // Inside the band one more draw picks the side: 1 gives y from 4 to 9, 0 gives y from -10
        // to -5. Outside it, y takes a single draw over the full range. The number of draws per
        // ship therefore depends on x.
        if (-4 < d.x && d.x < 4)
            d.y = Random::range(0, 2) == 1 ? Random::range(4, 10) : Random::range(-10, -4);
        else
            d.y = Random::range(-10, 10);
        d.turn = Random::range(0.0f, 1.0f);
        expected.push_back(d);
    }
    Random::seed(777);
    release();

    ASSERT_EQ(driver->childCount(), static_cast<std::size_t>(kShips));
    std::map<int, int> xs, bandYs;
    for (int i = 0; i < kShips; ++i) {
        const SceneObject& s = driver->child(static_cast<std::size_t>(i));
        const Vec3 p = s.position();
        ASSERT_EQ(p, Vec3(expected[i].x, expected[i].y, 0)) << "ship " << i;
        // The quaternion has w = 1 and z = the draw, and is scaled to unit length. Half the angle
        // is atan(z), so a draw of 1 turns the ship by 2 * 45 = 90 degrees.
        const Quat turn = normalizedRotation(Quat(1, 0, 0, expected[i].turn));
        // The dot product of two unit quaternions is 1 when they are the same rotation with the
        // same sign.
        EXPECT_NEAR(glm::dot(s.rotation(), turn), 1.0f, 1e-5f) << "ship " << i;

        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        EXPECT_TRUE(x >= -10 && x <= 9);
        EXPECT_TRUE(y >= -10 && y <= 9);
        if (x >= -3 && x <= 3) {
            EXPECT_TRUE((y >= 4 && y <= 9) || (y >= -10 && y <= -5)) << x << ", " << y;
            ++bandYs[y];
        }
        ++xs[x];
        // A turn of 2 atan(z) about the view axis: between 0 and 90 degrees counter-clockwise.
        const float degrees = 2.0f * std::atan(expected[i].turn) * 57.29578f;
        EXPECT_TRUE(degrees >= 0.0f && degrees <= 90.0f);
        // Turning the up direction by the angle in degrees checks the rotation a second way,
        // including its sense, without going through quaternions.
        const Vec2 heading = rotate({0, 1}, degrees);
        EXPECT_NEAR(s.up().x, heading.x, 1e-4f) << "ship " << i;
        EXPECT_NEAR(s.up().y, heading.y, 1e-4f) << "ship " << i;
    }
    // Every whole x in [-10, 10) turns up, about equally often (50 each on average).
    ASSERT_EQ(xs.size(), 20u);
    // 1000 ships over 20 values average 50 each. The limits are wide, and the fixed seed makes the
    // counts the same on every run with the same generator.
    for (const auto& [x, count] : xs) EXPECT_TRUE(count > 20 && count < 85) << "x " << x << ": " << count;
    // Inside the band, y takes every value above and below the keep-out square.
    EXPECT_EQ(bandYs.size(), 12u);
}

TEST_F(Waves, TheNextWaveStartsOnceEveryShipIsDeadAndTheDeadStayInTheScene) {
    start({wave({{ship(), 2}}), wave({{ship(), 1}}), wave({{ship(), 2}})});
    release();
    // Kept from before the list starts over, so the second ship can be killed and the first one
    // checked after the wave has changed.
    const auto first = current();
    first[0]->Damage(100);
    game.frames(3);
    EXPECT_EQ(waves->currentIndex, 0) << "one of two is still alive";

    first[1]->Damage(100);
    game.frames(1);
    EXPECT_EQ(waves->currentIndex, 1);
    EXPECT_EQ(label->text, "WAVE 2");
    EXPECT_EQ(current().size(), 1u) << "the list starts over";
    // Two dead ships of the first wave plus one of the second. The child count therefore says
    // nothing about how many ships still live.
    EXPECT_EQ(driver->childCount(), 3u) << "the dead ships are not destroyed";
    EXPECT_TRUE(first[0]->object().alive());

    game.frames(1);  // the new ships start
    killAll();
    game.frames(1);
    EXPECT_EQ(label->text, "WAVE 3");
    EXPECT_EQ(announcements(), 3);
    EXPECT_FALSE(winPanel->isSwitchedOn());

    game.frames(1);
    killAll();
    game.frames(1);
    EXPECT_TRUE(winPanel->isSwitchedOn());
    EXPECT_EQ(current().size(), 2u) << "the last wave's ships stay listed";
    // The win step runs again in these frames, so it must leave the label, the sound count and the
    // panel as they are.
    game.frames(10);
    EXPECT_EQ(announcements(), 3) << "the win step repeats without announcing anything";
    EXPECT_EQ(label->text, "WAVE 3");
    EXPECT_TRUE(winPanel->isSwitchedOn());
}

TEST_F(Waves, AShipDestroyedWithoutDyingCountsAsGoneAndDoesNotHoldItsWave) {
    start({wave({{ship(), 3}}), wave({{ship(), 1}})});
    release();
    const auto first = current();
    first[0]->Damage(100);
    // Removes the whole object without any damage, so no death takes place. The raw pointer in
    // first[1] must not be used after this.
    first[1]->object().destroy();
    game.frames(3);
    EXPECT_EQ(waves->currentIndex, 0) << "one ship of the wave still flies";
    first[2]->Damage(100);
    game.frames(3);
    EXPECT_EQ(waves->currentIndex, 1);
    EXPECT_EQ(label->text, "WAVE 2");
}

TEST_F(Waves, AnEnemyTemplateWithoutHealthIsReportedAndDoesNotHoldItsWaveForEver) {
    auto hollow = Template::make("hollow", [](SceneObject&) {});
    start({wave({{hollow, 2}, {ship(), 1}}), wave({{ship(), 1}})});
    release();
    EXPECT_EQ(game.log.countContaining(LogLevel::Error, "'hollow' has no Health"), 2);
    // The two hollow copies come before the ship in the configuration. That index 0 is the ship
    // shows they were left out of the list, so one kill ends the wave.
    current()[0]->Damage(100);
    game.frames(2);
    EXPECT_EQ(waves->currentIndex, 1);
}

struct EmptyCase {
    const char* name;
    // A function rather than a ready list, so the templates are made while the test runs and not
    // when the cases are registered. Lambdas that capture nothing convert to this type.
    std::vector<EnemyConfiguration> (*configs)();
    // After switching on and each further frame: the label shown, or "" for the win panel.
    std::vector<std::string> labels;
};

class EmptyWaves : public Waves, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyWaves, AreOverAtTheFirstCheckAndALevelWithoutWavesIsWonAtOnce) {
    start(GetParam().configs());
    // Switched on directly instead of through release(), which would run a frame before the loop
    // could check the first label.
    waves->setEnabled(true);
    for (const std::string& expected : GetParam().labels) {
        game.frames(1);
        if (expected.empty())
            EXPECT_TRUE(winPanel->isSwitchedOn());
        else
            EXPECT_EQ(label->text, expected);
        if (!expected.empty()) EXPECT_FALSE(winPanel->isSwitchedOn());
    }
}

// In the second case wave 1 has no entries and ends in the frame that starts it, so the first
// label seen is WAVE 2. Its two entries ask for 0 ships, which ends it by the next frame. WAVE 3
// has a living ship and stays. In the last case the win panel must also remain on in the second
// frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyWaves,
    ::testing::Values(
        EmptyCase{"noWaves", [] { return std::vector<EnemyConfiguration>{}; }, {""}},
        EmptyCase{"noEntriesThenNoShipsThenOne",
                  [] {
                      return std::vector<EnemyConfiguration>{wave({}), wave({{ship(), 0}, {ship(), 0}}),
                                                             wave({{ship(), 1}})};
                  },
                  {"WAVE 2", "WAVE 3", "WAVE 3"}},
        EmptyCase{"aLastEmptyWave", [] { return std::vector<EnemyConfiguration>{wave({})}; }, {"", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- from scene files ----

TEST(WavesFromFiles, ALevelsWavesAndItsEnemyShipsLoadFromSceneData) {
    TestGame game;
    ComponentTypes types;
    registerEngineComponents(types);
    game::registerGameComponents(types);
    types.add<Health>();
    // The folder is given a pointer to the type table, so the table is filled first and declared
    // earlier, which keeps it alive longer than the folder.
    const ContentFolder folder{QUORVANE_SOURCE_DIR "/tests/level/fixtures/waves", &types};
    loadSceneList(folder, game.engine.scenes());
    ASSERT_TRUE(game.engine.loadSceneNow("Waves")) << *game.engine.lastLoadError();
    game.frames(1);

    SceneObject& level = *game.scene().find("Level");
    WaveSystem& waves = *level.findComponent<WaveSystem>();
    ASSERT_EQ(waves.enemyConfigs.size(), 2u);
    EXPECT_EQ(waves.enemyConfigs[1].enemies[0].amount, 255);
    EXPECT_EQ(waves.range, 6);
    EXPECT_EQ(level.childCount(), 0u) << "held back while switched off";

    waves.setEnabled(true);
    game.frames(1);
    ASSERT_EQ(level.childCount(), 2u) << "an entry without a template spawns nothing";
    EXPECT_EQ(game.scene().find("Indicator")->findComponent<Text>()->text, "WAVE 1");

    SceneObject& scout = level.child(0);
    const auto& ai = *scout.findComponent<game::EnemyAI>();
    EXPECT_EQ(ai.probes().size(), 7u);
    EXPECT_EQ(ai.maxCollidersInView, 6);
    // The reference must lead to the child of this very copy, not to the template's child or that
    // of another ship.
    EXPECT_EQ(ai.trails.get(), scout.findChild("Trails")) << "each copy points at its own trails";
    // Bits 3 and 8 together, 8 + 256 = 264: the mask holds two layers, while the masks checked
    // below name one each.
    EXPECT_EQ(ai.hitLayerMask, (LayerMask{(1u << 3) | (1u << 8)}));
    EXPECT_EQ(ai.contactFilter.layerMask, LayerMask::of(1));
    EXPECT_FALSE(ai.contactFilter.includeTriggers);
    EXPECT_EQ(scout.findComponent<game::DieEnemy>()->layerMask, LayerMask::of(8));
    const auto& drop = *scout.findComponent<game::Drop>();
    ASSERT_EQ(drop.dropAbles.size(), 1u);
    EXPECT_EQ(drop.dropAbles[0].times, 3);
    EXPECT_EQ(drop.dropAbles[0].obj->name(), "Coin");
}
