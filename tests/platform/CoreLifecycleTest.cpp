// The lifecycle rules the game relies on: creation before start, held-back starts, destruction,
// handles, scene loads and template copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::TestGame;

namespace {

// One list shared by the recorders of a test, whatever object or scene they are in, so the order
// between them can be compared. Destruction adds to it as well, which is why it is cleared before
// each test.
std::vector<std::string> events;

// Turns lifecycle hooks into named events such as "a.create". Frames and steps recur, so just the
// first of each is logged, while the counters go on and tell how often the hooks ran.
class Recorder : public Component {
  public:
    QUORVANE_COMPONENT(Recorder)
    explicit Recorder(std::string label = "r") : label(std::move(label)) {}
    std::string label;
    int frames = 0, steps = 0;
    void onCreate() override { events.push_back(label + ".create"); }
    void onSwitchOn() override { events.push_back(label + ".enable"); }
    void onSceneStart() override { events.push_back(label + ".start"); }
    void onFrame(float) override {
        if (frames++ == 0) events.push_back(label + ".frame");
    }
    void onPhysicsStep(float) override {
        if (steps++ == 0) events.push_back(label + ".step");
    }
    void onSwitchOff() override { events.push_back(label + ".disable"); }
    void onDestroy() override { events.push_back(label + ".destroy"); }
};

// Switches off the sibling it names when it is created, as the level driver does with the waves.
class Holder : public Component {
  public:
    // It needs a Recorder on the same object, already added when the creation hooks run. The scene
    // tests meet this because creation waits until the build function has finished.
    QUORVANE_COMPONENT(Holder)
    void onCreate() override { object().findComponent<Recorder>()->setEnabled(false); }
};

// Gives the first occurrence, or -1 if the event did not happen.
int indexOf(const std::string& event) {
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i] == event) return static_cast<int>(i);
    return -1;
}

class Lifecycle : public ::testing::Test {
  protected:
    // Clears what the previous test's game logged while it was being destroyed.
    void SetUp() override { events.clear(); }
    TestGame game;
};

}  // namespace

TEST_F(Lifecycle, EveryObjectOfALoadedSceneIsCreatedBeforeAnySceneStart) {
    game.build([](Scene& s) {
        s.createObject("a").addComponent<Recorder>("a");
        auto& b = s.createObject("b");
        b.addComponent<Recorder>("b");
        s.createObject("c", &b).addComponent<Recorder>("c");
    });
    // No frame has run yet, so loading by itself creates and enables but starts nothing. A child
    // follows its parent, and each component is enabled before the next is created.
    EXPECT_EQ(events, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable", "c.create",
                                                "c.enable"}));
    // A frame of 1/60 s is shorter than the 0.02 s physics step, so the first frame alone holds
    // none.
    game.frames(2);  // the second frame holds the first physics step
    // "c" is the last to be created and to start, so comparing it with the first start, step and
    // frame of "a" covers the others too.
    EXPECT_LT(indexOf("c.enable"), indexOf("a.start"));
    EXPECT_LT(indexOf("c.start"), indexOf("a.step"));
    EXPECT_LT(indexOf("c.start"), indexOf("a.frame"));
}

TEST_F(Lifecycle, ComponentSwitchedOffInASiblingsCreationWaitsForItsStartUntilSwitchedOn) {
    Recorder* held = nullptr;
    game.build([&](Scene& s) {
        auto& o = s.createObject("driver");
        // Added before the recorder, so that its creation hook runs first and the recorder is
        // already off when its own turn comes.
        o.addComponent<Holder>();
        held = &o.addComponent<Recorder>("waves");
    });
    // Half a second, which is ample time for a start that was wrongly let through.
    game.frames(30);
    EXPECT_EQ(indexOf("waves.start"), -1);
    EXPECT_EQ(indexOf("waves.create"), 0) << "created even though switched off";
    EXPECT_EQ(held->frames, 0);

    held->setEnabled(true);
    game.physicsSteps(1);
    // Asserted before the order is compared: a missing start has index -1 and would count as
    // earlier than everything.
    ASSERT_NE(indexOf("waves.start"), -1);
    EXPECT_LT(indexOf("waves.start"), indexOf("waves.step"));
    EXPECT_LT(indexOf("waves.start"), indexOf("waves.frame"));
}

TEST_F(Lifecycle, ComponentOnAnInactiveObjectIsCreatedWhenTheObjectIsFirstActivated) {
    SceneObject* panel = nullptr;
    game.build([&](Scene& s) {
        panel = &s.createObject("panel");
        // Switched off before the component is added, so the recorder has not been active when the
        // scene finishes loading.
        panel->setSwitchedOn(false);
        panel->addComponent<Recorder>("panel");
    });
    game.frames(3);
    EXPECT_TRUE(events.empty());
    panel->setSwitchedOn(true);
    // Both hooks run inside setSwitchedOn(), before it returns. The start waits for the next frame
    // and therefore lands at index 2.
    EXPECT_EQ(events, (std::vector<std::string>{"panel.create", "panel.enable"}));
    game.frames(1);
    EXPECT_EQ(indexOf("panel.start"), 2);
}

TEST_F(Lifecycle, DestroyedObjectReadsAsNoneAtOnceAndIsFreedAtTheEndOfTheFrame) {
    game.build([](Scene& s) { s.createObject("ship").addComponent<Recorder>("ship"); });
    game.frames(1);
    SceneObject* ship = game.scene().find("ship");
    // Both handles are taken while the ship is alive, one to the object and one to its component,
    // because destroying the object has to empty both.
    Handle<SceneObject> handle(ship);
    Handle<Recorder> recorder(ship->findComponent<Recorder>());
    ship->destroy();
    EXPECT_TRUE(handle == nullptr);
    EXPECT_TRUE(recorder == nullptr);
    EXPECT_EQ(game.scene().find("ship"), nullptr);
    EXPECT_NE(indexOf("ship.disable"), -1);
    EXPECT_NE(indexOf("ship.destroy"), -1);
    // Using a dead handle throws, which keeps a stale reference from reaching an object that is
    // about to be freed.
    EXPECT_THROW(handle->setSwitchedOn(false), DeadHandleError);
    // The object's memory is released at the end of this frame. Until then it is hidden from
    // handles and lookups but still exists.
    game.frames(1);
    EXPECT_EQ(game.scene().rootCount(), 0u);
}

namespace {
// The counter follows the risky call, so it rises only in frames where the target was still alive.
class UsesDeadHandle : public Component {
  public:
    QUORVANE_COMPONENT(UsesDeadHandle)
    Handle<SceneObject> target;
    int framesAfter = 0;
    void onFrame(float) override {
        target->setSwitchedOn(true);  // throws once the target is gone
        ++framesAfter;
    }
};
}  // namespace

TEST_F(Lifecycle, UsingADeadHandleInAHookIsLoggedAndTheGameGoesOn) {
    UsesDeadHandle* user = nullptr;
    game.build([&](Scene& s) {
        user = &s.createObject("user").addComponent<UsesDeadHandle>();
        user->target = s.createObject("target");
    });
    game.frames(2);
    EXPECT_EQ(user->framesAfter, 2);
    game.scene().find("target")->destroy();
    game.frames(3);
    EXPECT_EQ(user->framesAfter, 2);
    // Three frames give three errors: the exception ends that one call, and the hook is called
    // again in the next frame. The message names the component type, the object and the hook.
    EXPECT_EQ(game.log.countContaining(LogLevel::Error, "UsesDeadHandle on 'user', onFrame"), 3);
}

// 60 frames are 1 s, or 50 steps of 0.02 s, and 600 more add 500. The counts are exact, so
// rounding in the frame time must not lose or add a step over the longer run.
TEST_F(Lifecycle, SixtyFramesOfASixtiethMakeFiftyStepsOfTwoHundredths) {
    game.build([](Scene& s) { s.createObject("x"); });
    game.frames(60);
    EXPECT_EQ(game.engine.time().physicsStepCount, 50u);
    game.frames(600);
    EXPECT_EQ(game.engine.time().physicsStepCount, 550u);
}

TEST_F(Lifecycle, TimeScaleZeroStopsPhysicsButNotFrames) {
    Recorder* r = nullptr;
    game.build([&](Scene& s) { r = &s.createObject("x").addComponent<Recorder>(); });
    // A few frames at normal speed first, about 0.05 s, so that steps have already run and the
    // unchanged count means they stopped.
    game.frames(3);
    const int steps = r->steps, frames = r->frames;
    game.engine.time().timeScale = 0.0f;
    game.frames(30);
    EXPECT_EQ(r->steps, steps);
    EXPECT_EQ(r->frames, frames + 30);
}

TEST_F(Lifecycle, AHugeFrameRunsAtMostTheCappedNumberOfSteps) {
    game.build([](Scene& s) { s.createObject("x"); });
    // Five seconds would be 250 steps. The cap keeps one slow frame from causing still slower
    // ones.
    game.frames(1, 5.0);
    EXPECT_EQ(game.engine.time().physicsStepCount,
              static_cast<std::uint64_t>(game.engine.time().maxStepsPerFrame));
    // One ordinary step of time adds exactly one step, so the time cut off by the cap is dropped
    // and not caught up later.
    game.frames(1, 0.02);
    EXPECT_EQ(game.engine.time().physicsStepCount,
              static_cast<std::uint64_t>(game.engine.time().maxStepsPerFrame) + 1);
}

// ---- templates ----

namespace {
// A quarter turn about z carries the gun's up from (0, 1) to (-1, 0), so the barrel's local place
// (0, 1) ends up one unit to the left of the gun.
std::shared_ptr<const Template> gunTemplate() {
    return Template::make("Gun", [](SceneObject& root) {
        root.localPosition = Vec3(0, 2, 0);
        root.setLocalRotation(angleAxis(90, Vec3(0, 0, 1)));
        root.addComponent<Recorder>("gun");
        root.createChild("barrel").localPosition = Vec3(0, 1, 0);
    });
}
}  // namespace

TEST_F(Lifecycle, TemplateCopyUnderAParentKeepsItsOwnPlacementAsLocalPlacement) {
    game.build([](Scene& s) { s.createObject("ship").localPosition = Vec3(10, 0, 0); });
    SceneObject& ship = *game.scene().find("ship");
    // The template's own position counts as local here: the ship at (10, 0) and the gun's (0, 2)
    // give (10, 2) in the world.
    SceneObject& gun = game.scene().copyOf(*gunTemplate(), &ship);
    EXPECT_EQ(gun.parent(), &ship);
    EXPECT_FLOAT_EQ(gun.position().x, 10.0f);
    EXPECT_FLOAT_EQ(gun.position().y, 2.0f);
    // The barrel sits one unit along the gun's up, which is turned 90 degrees to the left.
    EXPECT_NEAR(gun.findChild("barrel")->position().x, 9.0f, 1e-5f);
    EXPECT_EQ(events, (std::vector<std::string>{"gun.create", "gun.enable"})) << "created at once";
    game.physicsSteps(1);
    EXPECT_EQ(indexOf("gun.start"), 2);
    EXPECT_LT(indexOf("gun.start"), indexOf("gun.step"));
}

namespace {
// Notes its position during creation, because a position read later would not show whether the
// object was placed before or after the hook.
class WhereAmI : public Component {
  public:
    QUORVANE_COMPONENT(WhereAmI)
    Vec3 seen{0};
    void onCreate() override { seen = object().position(); }
};
}  // namespace

TEST_F(Lifecycle, TemplateCopyAtAWorldPlaceIsThereBeforeItsCreationHookRuns) {
    auto enemy = Template::make("Enemy", [](SceneObject& root) { root.addComponent<WhereAmI>(); });
    game.build([](Scene& s) { s.createObject("waves").localPosition = Vec3(100, 100, 0); });
    // The place given is a world position, unlike the copy under a parent without one. Under a
    // parent at (100, 100), the world place (3, -4) becomes (3 - 100, -4 - 100) = (-97, -104)
    // locally.
    SceneObject& copy =
        game.scene().copyOf(*enemy, Vec3(3, -4, 0), identityRotation(), game.scene().find("waves"));
    EXPECT_EQ(copy.findComponent<WhereAmI>()->seen, Vec3(3, -4, 0));
    EXPECT_EQ(copy.position(), Vec3(3, -4, 0));
    EXPECT_EQ(copy.localPosition, Vec3(-97, -104, 0));
}

namespace {
// Notes each component told that its object was made ahead.
class AheadLog : public Component {
  public:
    QUORVANE_COMPONENT(AheadLog)
    explicit AheadLog(std::string label = "a") : label(std::move(label)) {}
    std::string label;
    void onMadeAhead() override { events.push_back(label + ".ahead"); }
};

// The list is taken by value, so the caller's list keeps the entries removed here and can still be
// counted.
std::vector<std::string> without(std::vector<std::string> list, const std::string& ending) {
    std::erase_if(list, [&](const std::string& e) { return e.ends_with(ending); });
    return list;
}
}  // namespace

// A ship made ahead with its drop, as the waves make theirs while a level loads: nothing of them
// is in the scene or runs until they are taken, and then they live exactly as copies built then.
TEST_F(Lifecycle, CopiesMadeAheadAreTakenAsIfBuiltThenAndRunNothingUntilTaken) {
    auto coin = Template::make("Coin", [](SceneObject& root) {
        root.addComponent<Recorder>("coin");
        root.addComponent<AheadLog>("coin");
    });
    auto ship = Template::make("Ship", [](SceneObject& root) {
        root.addComponent<Recorder>("ship");
        root.createChild("gun").addComponent<AheadLog>("gun");
    });
    SceneObject* waves = nullptr;
    // Plays the same three rounds with or without copies made ahead and returns the events, so
    // that the two runs can be compared entry by entry.
    auto play = [&](bool ahead) {
        game.build([&](Scene& s) { waves = &s.createObject("waves"); });
        // Cleared after the build because replacing the previous run's scene logs the destruction
        // of its objects.
        events.clear();
        if (ahead)
            game.scene().makeCopiesAhead(*ship, 2, waves, [&](SceneObject&) {
                // Runs once for each of the two ships, so 2 * 2 = 4 coins are made ahead.
                game.scene().makeCopiesAhead(*coin, 2);  // what each ship will drop
            });
        // Marks where taking begins. A creation hook that ran too early would stand before this
        // entry and make the two lists differ.
        events.push_back("play");
        // The third ship finds none waiting and is built on the spot, which has to look the same
        // in the events. The three coins taken leave 4 - 3 = 1 waiting.
        for (int i = 0; i < 3; ++i) {  // one more ship than made ahead
            game.scene().copyOf(*ship, Vec3(float(i), 0, 0), identityRotation(), waves);
            game.scene().copyOf(*coin);
            game.physicsSteps(1);
        }
        return events;
    };
    const std::vector<std::string> built = play(false);
    const std::vector<std::string> taken = play(true);
    EXPECT_EQ(without(taken, ".ahead"), built);
    // Two and not three: a ship built when asked for is not told that it was made ahead.
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "gun.ahead"), 2) << "children are told too";
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "coin.ahead"), 4);
    EXPECT_EQ(game.scene().copiesAhead(*ship), 0);
    EXPECT_EQ(game.scene().copiesAhead(*coin), 1);
    EXPECT_EQ(waves->childCount(), 3u);

    // Copies still waiting are in no list of the scene and go with it without a hook.
    game.build([&](Scene& s) { waves = &s.createObject("waves"); });
    game.scene().makeCopiesAhead(*ship, 1, waves);
    // A waiting copy does not count as a child of the parent it was made for, nor as a root: the
    // one root is "waves" itself.
    EXPECT_EQ(waves->childCount(), 0u);
    EXPECT_EQ(game.scene().rootCount(), 1u);
    // "waves" carries no recorder, so an event after this point could come only from the waiting
    // ship.
    events.clear();
    game.build([](Scene&) {});
    EXPECT_TRUE(events.empty());
}

TEST_F(Lifecycle, LookupInChildrenFollowsHierarchyOrderAndSkipsInactiveUnlessAsked) {
    game.build([](Scene& s) {
        auto& ship = s.createObject("ship");
        auto& left = s.createObject("left", &ship);
        left.addComponent<Recorder>("left");
        auto& right = s.createObject("right", &ship);
        right.addComponent<Recorder>("right");
        right.setSwitchedOn(false);
        // Created after "right" but placed under "left". The lookup finishes one branch before the
        // next, so "tip" comes before "right" in the results.
        s.createObject("tip", &left).addComponent<Recorder>("tip");
    });
    std::vector<Recorder*> active, all;
    game.scene().find("ship")->findAllInChildren(active);
    // The second argument includes inactive objects. Without it, "right" is left out because it is
    // switched off.
    game.scene().find("ship")->findAllInChildren(all, true);
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0]->label, "left");
    EXPECT_EQ(active[1]->label, "tip");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->label, "tip");
    EXPECT_EQ(all[2]->label, "right");
}

// ---- scene list and loading ----

TEST_F(Lifecycle, LoadingASceneDestroysTheOldOneBeforeCreatingTheNew) {
    game.engine.scenes().add("Menu", [](Scene& s) { s.createObject("menu").addComponent<Recorder>("menu"); });
    game.engine.scenes().add("Level1",
                             [](Scene& s) { s.createObject("level").addComponent<Recorder>("level"); });
    ASSERT_TRUE(game.engine.loadSceneNow("Menu"));
    // Kept across the load to show that a handle into the old scene reads as none afterwards.
    Handle<SceneObject> menu(game.scene().find("menu"));
    // This form merely asks for the load, so code in the middle of a frame can call it without its
    // own scene being destroyed under it.
    game.engine.loadScene("Level1");
    EXPECT_EQ(game.engine.activeSceneName(), "Menu") << "a load happens at the end of the frame";
    game.frames(1);
    EXPECT_EQ(game.engine.activeSceneName(), "Level1");
    // The build index is the position in which the scene was added, counted from 0.
    EXPECT_EQ(game.engine.activeSceneBuildIndex(), 1);
    EXPECT_TRUE(menu == nullptr);
    EXPECT_LT(indexOf("menu.destroy"), indexOf("level.create"));
}

TEST_F(Lifecycle, UnknownSceneIsLoggedAndTheCurrentSceneStays) {
    game.engine.scenes().add("Menu", [](Scene& s) { s.createObject("menu"); });
    ASSERT_TRUE(game.engine.loadSceneNow("Menu"));
    EXPECT_FALSE(game.engine.loadSceneNow("Nowhere"));
    // The direct call reports failure by its result, while the delayed one fails during the next
    // frame. Each logs one error, which makes two.
    game.engine.loadScene("Nowhere");
    game.frames(1);
    EXPECT_EQ(game.engine.activeSceneName(), "Menu");
    EXPECT_EQ(game.log.countContaining(LogLevel::Error, "Nowhere"), 2);
}

TEST_F(Lifecycle, BackgroundLoadWaitsForActivationAndReportsProgressWhenReady) {
    game.engine.scenes().add("Menu", [](Scene& s) { s.createObject("menu"); });
    game.engine.scenes().add("Level3", [](Scene& s) { s.createObject("level"); });
    ASSERT_TRUE(game.engine.loadSceneNow("Menu"));
    // Nothing in the test holds the load back, so it starts out held: ten frames pass and the menu
    // stays.
    auto load = game.engine.loadSceneInBackground("Level3");
    EXPECT_GT(load->progress(), 0.8f) << "a scene built by code is ready at once";
    game.frames(10);
    EXPECT_EQ(game.engine.activeSceneName(), "Menu");
    // Ready is not the same as done: progress is already high, but the load counts as done only
    // once its scene has taken over.
    EXPECT_FALSE(load->isDone());
    // Releasing the load does not switch scenes by itself. The change comes with the next frame,
    // as with an ordinary load.
    load->activationHeld = false;
    game.frames(1);
    EXPECT_EQ(game.engine.activeSceneName(), "Level3");
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
}
