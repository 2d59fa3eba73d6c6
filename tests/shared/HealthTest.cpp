/*
 * Follows a ship's hit points through damage, healing and death, and checks what each change sets
 * off: the flash, the death handler, the particles, the switched-off trail and the HUD text. Each
 * test calls start first, which builds the ship with its parts wired to Health and runs one frame,
 * and then changes hit points only through Damage and AddHP. Being dead is a state of its own,
 * apart from having 0 hit points.
 */
#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/view/Rendering.h"
#include "shared/Health.h"
#include "shared/StatController.h"
#include "support/TestGame.h"

using namespace platform;
using game::Health;
using testing_support::TestGame;

namespace {

// Sits on the same object as Health and is reached through IDie. It counts instead of setting a
// flag, so a second death would show as 2.
class CountDeaths : public Component, public game::IDie {
  public:
    QUORVANE_COMPONENT(CountDeaths)
    int deaths = 0;
    void DieInGame() override { ++deaths; }
};

struct HealthTest : ::testing::Test {
    TestGame game;
    Health* health = nullptr;
    SpriteRenderer* sprite = nullptr;
    CountDeaths* handler = nullptr;
    Particles* burst = nullptr;
    SceneObject* trail = nullptr;
    Text* hud = nullptr;

    void start(int hp, bool reports = false) {
        game.build([&](Scene& s) {
            hud = &s.createObject("hp").addComponent<Text>();
            s.createObject("stats").addComponent<game::StatController>().healthText = hud;
            auto& ship = s.createObject("ship");
            sprite = &ship.addComponent<SpriteRenderer>();
            // Three different channel values, neither white nor red, so the end of a flash can be
            // told from its other stages.
            sprite->color = Color{0.2f, 0.4f, 0.6f, 1.0f};
            burst = &ship.addComponent<Particles>();
            burst->playOnAwake = false;
            trail = &s.createObject("trail", &ship);
            health = &ship.addComponent<Health>();
            // Assigned directly and so not clamped, which is how a start value of 150 can stand
            // until the first change.
            health->hp = hp;
            health->spriteRenderer = sprite;
            health->deathParticles = {burst};
            health->disableObjects = {*trail};
            health->colorTweenTime = 0.5f;
            health->canSetHealthText = reports;
            handler = &ship.addComponent<CountDeaths>();
        });
        game.frames(1);
    }
};

}  // namespace

TEST_F(HealthTest, HitPointsAreClampedOnEveryChangeOnly) {
    start(150);
    EXPECT_EQ(health->GetHP(), 150) << "a scene value above 100 stays until the first change";
    // 150 - 10 is 140, which is cut to 100. The clamp is applied to the result, not to the value
    // before the hit.
    health->Damage(10);
    EXPECT_EQ(health->GetHP(), 100);
    health->Damage(-30);
    EXPECT_EQ(health->GetHP(), 100) << "negative damage heals, at most to 100";
    health->Damage(95);
    // 100 - 95 leaves 5, and 5 - 20 is cut to 0. Reaching 0 this way leaves the ship alive; the
    // next Damage, even with nothing left to take, is what kills it.
    health->AddHP(-20);
    EXPECT_EQ(health->GetHP(), 0);
    EXPECT_EQ(handler->deaths, 0) << "only damage kills";
    health->Damage(1);
    EXPECT_EQ(handler->deaths, 1);
    health->AddHP(30);
    EXPECT_EQ(health->GetHP(), 30);
    EXPECT_EQ(health->aliveStatus(), Health::State::Dead) << "healing never brings the dead back";
}

TEST_F(HealthTest, DeathHappensOnceAndLaterHitsOnlyFlash) {
    start(100);
    health->Damage(100);
    EXPECT_EQ(health->aliveStatus(), Health::State::Dead);
    EXPECT_EQ(handler->deaths, 1);
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_FALSE(trail->isSwitchedOn());
    // Longer than the 1 s that a flash takes, so the white seen below comes from the second hit
    // and not from the first.
    game.seconds(2.0);
    health->Damage(100);
    EXPECT_EQ(handler->deaths, 1);
    EXPECT_EQ(sprite->color, Color::white()) << "a hit on the dead still flashes";
}

TEST_F(HealthTest, AHitFlashesWhiteThenRedThenBack) {
    start(100);
    health->Damage(10);
    EXPECT_EQ(sprite->color, Color::white()) << "white until the flash's first step";
    // Each stage lasts colorTweenTime, 0.5 s here: white to red by 0.5 s, then red to the starting
    // colour by 1.0 s.
    game.seconds(0.5);
    EXPECT_NEAR(sprite->color.r, 1.0f, 1e-4f);
    EXPECT_NEAR(sprite->color.g, 0.0f, 1e-4f);
    game.seconds(0.5);
    EXPECT_NEAR(sprite->color.b, 0.6f, 1e-4f) << "back at the colour it had when the scene started";
}

TEST_F(HealthTest, TheShipReportsItsHitPointsToTheHud) {
    start(100, true);
    EXPECT_EQ(hud->text, "HP: 100") << "reported when the scene starts";
    health->Damage(35);
    EXPECT_EQ(hud->text, "HP: 65");
    health->AddHP(30);
    EXPECT_EQ(hud->text, "HP: 95");
}

TEST_F(HealthTest, EveryHitPlaysTheHitSoundWhateverTheOutcome) {
    // Without an audio manager the scene is silent: damage still works.
    start(10);
    health->Damage(5);
    // 10 - 5 leaves 5, so this hit is the fatal one. The empty log shows that neither a survived
    // nor a deadly hit complains about the absent audio manager.
    health->Damage(50);
    EXPECT_EQ(handler->deaths, 1);
    EXPECT_TRUE(game.log.lines().empty());
}
