/*
 * Runs small scenes through the engine frame by frame and checks what the view layer keeps: the
 * enter and leave hooks of renderers, the particles of an effect over its cycle, the reuse of
 * effect copies, and the points and colours of a trail. Each test builds its scene in a callback,
 * carries raw pointers to the components out of it, then moves objects or changes settings and
 * steps the game. State is read after the step, since hooks, emission and trail points come from
 * running frames. Timings are chosen a little to one side of each limit, so that a frame more or
 * less does not decide a result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Input.h"
#include "platform/view/EffectCopies.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/Rendering.h"
#include "platform/view/View.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::TestGame;

namespace {

// Counts the visibility hooks of its object.
struct VisibilityLog final : Component {
    QUORVANE_COMPONENT(VisibilityLog)
    int visible = 0, invisible = 0;
    void onEnterView() override { ++visible; }
    void onLeaveView() override { ++invisible; }
};

// A camera at the origin seeing x in -8..8 and y in -4.5..4.5, and one sprite.
struct ViewScene {
    // Owns the scene in which the two pointers below point, so they hold for as long as this
    // struct lives and the objects are not destroyed.
    TestGame game;
    SceneObject* sprite = nullptr;
    VisibilityLog* log = nullptr;

    explicit ViewScene(Vec2 spriteAt) {
        // The aspect ratio sets the width of the view: 4.5 * 1600 / 900 = 8 units to each side.
        game.engine.input().setScreenSize(1600, 900);
        game.build([&](Scene& s) {
            s.createObject("vCam").addComponent<FollowCamera>().orthographicSize = 4.5f;
            sprite = &s.createObject("bullet");
            sprite->localPosition = Vec3(spriteAt, 0.0f);
            sprite->addComponent<SpriteRenderer>().size = {1, 1};
            log = &sprite->addComponent<VisibilityLog>();
        });
    }
};

}  // namespace

TEST(Visibility, HooksRunOncePerChangeAsARendererEntersAndLeavesTheView) {
    ViewScene s({20, 0});
    s.game.frames(3);
    EXPECT_EQ(s.log->visible + s.log->invisible, 0) << "never seen: no hook";

    // The sprite is 1 wide, so its left edge lies at 8.4 - 0.5 = 7.9, inside the limit of 8,
    // though its centre is outside. Three frames in view must still give a single enter hook.
    s.sprite->localPosition = {8.4f, 0, 0};  // its left edge pokes into the view
    s.game.frames(3);
    EXPECT_EQ(s.log->visible, 1);
    EXPECT_TRUE(s.sprite->findComponent<Renderer>()->isVisible());

    // Now the left edge is at 8.1, just past the limit. Together with 8.4 this pins the test to
    // the sprite's bounds rather than its centre.
    s.sprite->localPosition = {8.6f, 0, 0};
    s.game.frames(3);
    EXPECT_EQ(s.log->invisible, 1);
    s.sprite->localPosition = {0, 0, 0};
    s.game.frames(1);
    EXPECT_EQ(s.log->visible, 2);
}

TEST(Visibility, SwitchingTheRendererOffCountsAsLeavingTheView) {
    ViewScene s({0, 0});
    s.game.frames(1);
    ASSERT_EQ(s.log->visible, 1);
    // The object stays active and its log component with it, so the leave hook can still be heard.
    // The next test switches off the whole object instead, and there no hook arrives.
    s.sprite->findComponent<SpriteRenderer>()->setEnabled(false);
    s.game.frames(2);
    EXPECT_EQ(s.log->invisible, 1);
    s.sprite->findComponent<SpriteRenderer>()->setEnabled(true);
    s.game.frames(1);
    EXPECT_EQ(s.log->visible, 2);
}

TEST(Visibility, AnInactiveObjectHearsNothingAndIsSeenAnewWhenItComesBackInView) {
    ViewScene s({0, 0});
    s.game.frames(1);
    s.sprite->setSwitchedOn(false);  // a projectile back in its pool
    s.game.frames(2);
    EXPECT_EQ(s.log->invisible, 0);
    s.sprite->setSwitchedOn(true);
    // The count goes from 1 to 2 with no leave hook between, so being switched off must also
    // forget that the sprite was in view. If that were remembered, a reused object would come back
    // without its enter hook.
    s.game.frames(1);
    EXPECT_EQ(s.log->visible, 2);
}

TEST(Particles, EmitsForItsMainDurationAndPlaysUntilItsLastParticleDies) {
    TestGame game;
    Particles* smoke = nullptr;
    game.build([&](Scene& s) {
        smoke = &s.createObject("smoke").addComponent<Particles>();
        smoke->playOnAwake = false;
        smoke->duration = 0.5f;
        smoke->emissionRate = 20.0f;
        smoke->bursts = {{0.0f, 5}};
        smoke->startLifetime = 0.25f;
        smoke->startSpeed = 2.0f;
    });
    // With playOnAwake off, these frames must leave the system idle until play() is called.
    game.frames(5);
    EXPECT_FALSE(smoke->isPlaying());
    EXPECT_TRUE(smoke->particles().empty());

    smoke->play();
    game.seconds(0.25);
    EXPECT_TRUE(smoke->isEmitting());
    // The rate alone gives about 20 * 0.25 = 5 particles by now. The burst of 5 has a lifetime of
    // just 0.25 s and may be dying in this very frame, so the bound does not count on it.
    EXPECT_GE(smoke->particles().size(), 5u);
    for (const Particle& p : smoke->particles()) EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
    game.seconds(0.3);  // the cycle is over: no more emission, the last particles live on
    EXPECT_FALSE(smoke->isEmitting());
    EXPECT_TRUE(smoke->isPlaying());
    EXPECT_FALSE(smoke->particles().empty());
    // About 0.8 s after play(): the last particle was born by 0.5 s and is dead by 0.75 s.
    game.seconds(0.25);
    EXPECT_FALSE(smoke->isPlaying());
    EXPECT_TRUE(smoke->particles().empty());
}

TEST(Particles, AOneShotEffectCopyRemovesItsObjectWhenItHasFinished) {
    TestGame game;
    Particles* spark = nullptr;
    game.build([&](Scene& s) {
        spark = &s.createObject("spark").addComponent<Particles>();
        spark->duration = 0.2f;
        spark->bursts = {{0.0f, 4}};
        spark->emissionRate = 0.0f;
        spark->startLifetime = 0.3f;
        spark->destroyWhenDone = true;
    });
    // Taken while the object exists, because the raw pointer must not be followed once the effect
    // has removed its object. The handle can still be compared with null then.
    Handle<SceneObject> handle(spark->object());
    game.seconds(0.25);
    EXPECT_FALSE(spark->isEmitting());
    EXPECT_TRUE(handle != nullptr) << "its cycle is over but its last particles still show";
    // The burst at time 0 lives 0.3 s, so at 0.25 s it still shows and at 0.45 s it is gone, and
    // the object with it.
    game.seconds(0.2);
    EXPECT_TRUE(handle == nullptr);
}

// Hit sparks through the view: a copy whose sparks have died plays the next one where it is asked,
// one still playing is left alone, and the copies are kept (a hit a frame makes no new object).
TEST(Particles, AFinishedEffectCopyPlaysAgainAndTheCopiesAreKept) {
    TestGame game;
    game.build([](Scene& s) { s.createObject("vCam").addComponent<FollowCamera>(); });
    auto spark = Template::make("spark", [](SceneObject& root) {
        auto& p = root.addComponent<Particles>();
        p.playOnAwake = false;
        p.duration = 0.1f;
        p.bursts = {{0.0f, 3}};
        p.emissionRate = 0.0f;
        p.startLifetime = 0.1f;
        p.startSpeed = 0.0f;
        p.destroyWhenDone = true;  // as a copy made for one hit would
    });
    Scene& scene = game.scene();
    EffectCopies& effects = scene.system<EffectCopies>();
    const Handle<Particles> first = effects.play(*spark, {1, 0, 0});
    const Handle<Particles> second = effects.play(*spark, {2, 0, 0});
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get()) << "one still playing is not taken";
    // Cycle and lifetime end after 0.1 + 0.1 = 0.2 s, so both copies are done. They must outlive
    // that in spite of destroyWhenDone in the template.
    game.seconds(0.3);
    ASSERT_TRUE(first && second) << "finished and kept";
    EXPECT_FALSE(first->isPlaying());
    // The camera's object and the two copies.
    EXPECT_EQ(scene.rootCount(), 3u);

    Particles* again = effects.play(*spark, {5, 5, 0});
    EXPECT_TRUE(again == first.get() || again == second.get());
    EXPECT_EQ(scene.rootCount(), 3u);
    game.frames(1);
    ASSERT_EQ(again->particles().size(), 3u) << "a whole cycle again";
    // A start speed of 0 keeps particles where they were born, so the exact comparison shows that
    // the reused copy was moved before it emitted.
    for (const Particle& p : again->particles()) EXPECT_EQ(p.position, Vec2(5, 5));

    // Adds two copies even though one is already idle: 3 + 2 = 5 roots. The copy played last is
    // still busy after one frame, which leaves three idle ones for the three plays below.
    effects.makeAhead(*spark, 2);
    EXPECT_EQ(scene.rootCount(), 5u);
    for (int i = 0; i < 3; ++i) effects.play(*spark, {0, 0, 0});  // the idle three: no new copy
    EXPECT_EQ(scene.rootCount(), 5u);
}

TEST(Particles, LoopsUntilStoppedAndGivesTheSameParticlesOnEveryRun) {
    auto run = [] {
        TestGame game;
        Particles* lines = nullptr;
        game.build([&](Scene& s) {
            lines = &s.createObject("speedLines").addComponent<Particles>();
            lines->loop = true;
            lines->duration = 0.2f;
            // Longer than the whole run, so no particle dies and the final count equals the number
            // emitted over five cycles of 0.2 s.
            lines->startLifetime = 5.0f;
        });
        game.seconds(1.0);
        EXPECT_TRUE(lines->isEmitting());
        std::vector<Vec2> where;
        for (const Particle& p : lines->particles()) where.push_back(p.position);
        // The particles have at most 1 s of their 5 s behind them, and living particles otherwise
        // keep a system playing, so this call has to end play by itself. The positions are copied
        // before it.
        lines->stop(true);
        EXPECT_FALSE(lines->isPlaying());
        return where;
    };
    std::vector<Vec2> first = run();
    EXPECT_EQ(first.size(), 10u) << "10 per second for one second";
    // The second run has a game of its own, and the positions are compared exactly, so nothing
    // random may carry over from the first.
    EXPECT_EQ(run(), first);
}

// A frame of any length ends: a stall, a bad replay or no number at all once held the emission
// loop for ever. The system plays on afterwards as before.
TEST(Particles, AFrameOfAnyLengthEndsAndTheSystemPlaysOn) {
    for (const double seconds : {1e9, 1e30, 1e300, double(INFINITY), double(NAN), -1.0}) {
        SCOPED_TRACE(seconds);
        TestGame game;
        Particles* sparks = nullptr;
        game.build([&](Scene& s) {
            sparks = &s.createObject("sparks").addComponent<Particles>();
            sparks->loop = true;
            // An ordinary frame of 1/60 s already spans about 16 such cycles; 1e9 seconds would
            // span 1e12, far too many to step through one by one.
            sparks->duration = 0.001f;  // the shortest cycle: the most cycles in a frame
            sparks->bursts = {{0.0f, 2}};
            sparks->maxParticles = 50;
        });
        game.frames(1);
        game.engine.frame(seconds);
        EXPECT_LE(sparks->particles().size(), 50u);
        EXPECT_GE(sparks->time(), 0.0f);
        // The time must be wrapped into the cycle even when the frame's length was infinite,
        // negative or not a number.
        EXPECT_LT(sparks->time(), sparks->duration);
        game.frames(1);
        EXPECT_TRUE(sparks->isEmitting());
        EXPECT_FALSE(sparks->particles().empty());
        // A length that is not a number would spread into the positions if it were ever added to
        // them, and stay there in later frames.
        for (const Particle& p : sparks->particles()) EXPECT_TRUE(std::isfinite(p.position.x)) << p.age;
    }
}

TEST(Particles, ColourOverLifetimeTintsParticlesByAgeOnlyWhileItsModuleIsEnabled) {
    TestGame game;
    Particles* smoke = nullptr;
    game.build([&](Scene& s) {
        smoke = &s.createObject("smoke").addComponent<Particles>();
        smoke->emissionRate = 0.0f;
        smoke->bursts = {{0.0f, 1}};
        smoke->startLifetime = 1.0f;
        smoke->startColor = {1, 1, 1, 0.5f};
        smoke->colorOverLifetime.color.colorKeys = {{Color::red(), 0.0f}, {{0, 0, 1, 1}, 1.0f}};
        smoke->colorOverLifetime.color.alphaKeys = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    });
    game.seconds(0.5);
    ASSERT_EQ(smoke->particles().size(), 1u);
    const Particle& p = smoke->particles()[0];
    EXPECT_EQ(smoke->colorOf(p), (Color{1, 1, 1, 0.5f})) << "module off: the start colour";

    smoke->colorOverLifetime.enabled = true;
    // Read from the particle rather than taken as 0.5, since whole frames need not land exactly on
    // that age.
    const float t = p.age / p.lifetime;
    Color c = smoke->colorOf(p);
    EXPECT_NEAR(c.r, 1 - t, 1e-5f);
    EXPECT_NEAR(c.b, t, 1e-5f);
    // The gradient multiplies the start colour: halfway through, alpha is 0.5 * 0.5 = 0.25. No
    // frame has run since the module was enabled, so the colour is worked out when asked for.
    EXPECT_NEAR(c.a, 0.5f * (1 - t), 1e-5f);
}

TEST(Trail, StartAndEndColoursSetTheEndColourKeysAndLeaveTheFadeAlone) {
    TestGame game;
    Trail* trail = nullptr;
    game.build([&](Scene& s) { trail = &s.createObject("lightTrail").addComponent<Trail>(); });
    trail->colorGradient.colorKeys = {{Color::red(), 0.0f}, {Color::green(), 0.5f}, {{0, 0, 1, 1}, 1.0f}};
    trail->colorGradient.alphaKeys = {{0.8f, 0.0f}, {0.0f, 1.0f}};  // fades out towards the tail
    trail->setStartColor({0.2f, 0.3f, 0.4f, 1.0f});
    trail->setEndColor({0.6f, 0.7f, 0.8f, 1.0f});
    // Alpha 1.0 was passed in but 0.8 comes back: the setter changes the colour key, and alpha is
    // still read from the alpha keys.
    EXPECT_EQ(trail->startColor(), (Color{0.2f, 0.3f, 0.4f, 0.8f}));
    EXPECT_EQ(trail->endColor(), (Color{0.6f, 0.7f, 0.8f, 0.0f})) << "the tail still fades to nothing";
    EXPECT_EQ(trail->colorGradient.colorKeys[1].color, Color::green()) << "inner keys stay";
    EXPECT_EQ(trail->colorGradient.alphaKeys, (std::vector<GradientAlphaKey>{{0.8f, 0.0f}, {0.0f, 1.0f}}));

    Gradient saved = trail->colorGradient;  // a boost keeps a copy and puts it back later
    trail->setStartColor(Color::white());
    trail->colorGradient = saved;
    EXPECT_EQ(trail->startColor(), (Color{0.2f, 0.3f, 0.4f, 0.8f}));
}

TEST(Trail, KeepsTheRecentPositionsOfItsObjectForItsTime) {
    TestGame game;
    SceneObject* ship = nullptr;
    Trail* trail = nullptr;
    game.build([&](Scene& s) {
        ship = &s.createObject("ship");
        trail = &ship->addComponent<Trail>();
        trail->time = 0.1f;
        trail->minVertexDistance = 0.05f;
    });
    for (int i = 0; i < 30; ++i) {
        // Each step of 0.1 is longer than minVertexDistance, so every frame adds a point.
        ship->localPosition.x = i * 0.1f;
        game.frames(1);
    }
    ASSERT_FALSE(trail->points().empty());
    EXPECT_LE(trail->points().size(), 7u) << "0.1 s of points at 60 frames a second";
    EXPECT_NEAR(trail->points().back().position.x, 2.9f, 1e-5f);
    // The newest point is at 2.9 and six frames earlier the ship was at 2.3, so anything at 2.2 or
    // before must have expired.
    EXPECT_GT(trail->points().front().position.x, 2.2f);
    ship->setSwitchedOn(false);
    // No frame runs in between: the points have to go as part of switching the object off.
    EXPECT_TRUE(trail->points().empty()) << "a hidden trail does not streak from where it was";
}
