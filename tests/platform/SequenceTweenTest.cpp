// Timed sequences and tweens: when they run, when they stand still and when they stop for good.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::TestGame;

namespace {

// When this is true, the frames of finished sequences are returned to the heap, so starting new
// ones allocates again; the reuse test at the end of the file then skips its zero-allocation
// check.
constexpr bool kFramesGoBackToTheHeap = testing_support::sequenceFramesFromHeap();

// Supplies the sequences that most tests here run. A sequence method takes effect on the Host it
// was called on, because its body uses that object's ticks, flag and log, even when another
// component's startSequence runs it.
class Host : public Component {
  public:
    QUORVANE_COMPONENT(Host)
    int ticks = 0;
    // Starts true, which keeps waitForFlag waiting and lets tickAfter through. No test here clears
    // it, so a started waitForFlag stays a running sequence until something stops it.
    bool flag = true;
    std::vector<std::string> log;

    // Has no end of its own: it runs until its handle is stopped or the component that runs it
    // goes away. The first tick comes after a full wait, not at the start.
    Sequence countEvery(float seconds) {
        for (;;) {
            co_await wait(seconds);
            ++ticks;
        }
    }
    Sequence waitForFlag() {
        // Written before the first co_await, so a test can tell that startSequence runs the body
        // up to that point without waiting for a frame.
        log.push_back("waiting");
        // This condition captures a single pointer, while the one in tickAfter captures a handle,
        // so the two cover a small and a larger stored condition.
        co_await until([this] { return !flag; });
        log.push_back("released");
    }
    /// Waits, then waits for the flag through a handle (a condition bigger than a pointer).
    Sequence tickAfter(float seconds) {
        co_await wait(seconds);
        // The handle is tested before it is followed, so a Host that has gone makes the condition
        // false instead of being read.
        co_await until([self = Handle<Host>(this)] { return self && self->flag; });
        ++ticks;
    }
    // Logs before it waits, so n entries need only n - 1 frames after the start. With n = 3,
    // "frame 0" is written by startSequence and the other two by the next two frames.
    Sequence frameByFrame(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("frame " + std::to_string(i));
            co_await nextFrame();
        }
    }
};

// Like the dialogue and the level driver: one marks itself busy at scene start; the other starts
// waiting for it at its own scene start, which may run first.
class Busy : public Component {
  public:
    QUORVANE_COMPONENT(Busy)
    bool isExecuting = false;
    void onSceneStart() override { isExecuting = true; }
};

// Starts its wait inside its own scene start, so busy has to be set while the scene is being
// built.
class Waiter : public Component {
  public:
    QUORVANE_COMPONENT(Waiter)
    Handle<Busy> busy;
    bool released = false;
    // The handle is taken by value because a coroutine keeps its own copy of a value parameter
    // across suspensions; a reference could outlive what it refers to.
    Sequence waitForBusy(Handle<Busy> target) {
        co_await until([target] { return !target->isExecuting; });
        released = true;
    }
    void onSceneStart() override { startSequence(waitForBusy(busy)); }
};

// Gives each test a fresh game with one object that carries a Host, and runs one frame, so the
// test bodies begin in a scene that is already playing.
struct Fixture : ::testing::Test {
    TestGame game;
    Host* host = nullptr;
    SceneObject* object = nullptr;
    void SetUp() override {
        game.build([&](Scene& s) {
            object = &s.createObject("host");
            host = &object->addComponent<Host>();
        });
        game.frames(1);
    }
};

}  // namespace

// Ticks fall at 0.5, 1.0, 1.5 and 2.0 seconds, which makes 4. Three seconds at scale 0 add nothing
// to the wait in progress, and half a second at scale 1 then completes the fifth.
TEST_F(Fixture, FirstStepRunsAtOnceAndWaitsCountScaledTime) {
    host->startSequence(host->waitForFlag());
    EXPECT_EQ(host->log, std::vector<std::string>{"waiting"});
    host->startSequence(host->countEvery(0.5f));
    game.seconds(2.0);
    EXPECT_EQ(host->ticks, 4);
    game.engine.time().timeScale = 0.0f;
    game.seconds(3.0);
    EXPECT_EQ(host->ticks, 4) << "waits stand still at time scale 0";
    game.engine.time().timeScale = 1.0f;
    game.seconds(0.5);
    EXPECT_EQ(host->ticks, 5);
}

// A one-frame wait counts frames and not scaled time, so a paused game still carries it on, unlike
// the timed waits above.
TEST_F(Fixture, OneFrameWaitsGoOnAtTimeScaleZero) {
    game.engine.time().timeScale = 0.0f;
    host->startSequence(host->frameByFrame(3));
    game.frames(2);
    EXPECT_EQ(host->log, (std::vector<std::string>{"frame 0", "frame 1", "frame 2"}));
}

// Disabling the component leaves its sequence running: 0.5 seconds at one tick per 0.1 gives 5.
// Switching the object off is what ends it.
TEST_F(Fixture, StopsWhenItsObjectIsSwitchedOffButNotWhenTheComponentIsDisabled) {
    host->startSequence(host->countEvery(0.1f));
    host->setEnabled(false);
    game.seconds(0.5);
    EXPECT_EQ(host->ticks, 5);
    // Off and on again with no frame between them. The sequence has to end at the switch itself,
    // since a check made once a frame would find the object on and let it continue.
    object->setSwitchedOn(false);
    object->setSwitchedOn(true);
    game.seconds(1.0);
    EXPECT_EQ(host->ticks, 5) << "a switched-off object's sequences are gone for good";
    EXPECT_EQ(game.scene().sequences().runningCount(), 0u);
}

TEST_F(Fixture, StopsByHandleAndWhenItsOwnerIsDestroyed) {
    SequenceHandle first = host->startSequence(host->countEvery(0.1f));
    host->startSequence(host->waitForFlag());
    // Stopped before any time has passed, so ticks stays 0. The one sequence still counted is
    // waitForFlag, which shows that a handle stops just its own sequence.
    host->stopSequence(first);
    game.seconds(0.5);
    EXPECT_EQ(host->ticks, 0);
    EXPECT_EQ(game.scene().sequences().runningCount(), 1u);
    host->destroy();
    game.frames(1);
    EXPECT_EQ(game.scene().sequences().runningCount(), 0u);
}

TEST(Sequences, ConditionBegunInASceneStartIsFirstTestedAfterEverySceneStart) {
    // The waiter starts before the busy component marks itself busy: the still-false flag must not
    // release it.
    for (bool waiterFirst : {true, false}) {
        // Each order gets its own game, so both scene starts run anew with the waiter on the first
        // object and then on the second.
        TestGame game;
        Waiter* waiter = nullptr;
        Busy* busy = nullptr;
        game.build([&](Scene& s) {
            auto& a = s.createObject("a");
            auto& b = s.createObject("b");
            waiter = &(waiterFirst ? a : b).addComponent<Waiter>();
            busy = &(waiterFirst ? b : a).addComponent<Busy>();
            waiter->busy = busy;
        });
        // Gives the condition several frames to be tested while the flag is true. Had it been
        // tested inside startSequence, the waiter-first round would have seen false and been
        // released.
        game.frames(5);
        EXPECT_FALSE(waiter->released) << "waiter first: " << waiterFirst;
        busy->isExecuting = false;
        game.frames(1);
        EXPECT_TRUE(waiter->released);
    }
}

// The ticks land on the maker, whose method it is, but the runner decides how long the sequence
// lives. At 0.25 seconds a tick, one second gives 4 although the maker is switched off; once the
// runner is off too, the count stays at 4.
TEST(Sequences, ASequenceMadeByOneComponentRunsOnAnother) {
    TestGame game;
    Host *maker = nullptr, *runner = nullptr;
    game.build([&](Scene& s) {
        maker = &s.createObject("maker").addComponent<Host>();
        runner = &s.createObject("runner").addComponent<Host>();
    });
    runner->startSequence(maker->countEvery(0.25f));
    game.scene().find("maker")->setSwitchedOn(false);
    game.seconds(1.0);
    EXPECT_EQ(maker->ticks, 4) << "it belongs to the component that runs it";
    game.scene().find("runner")->setSwitchedOn(false);
    game.seconds(1.0);
    EXPECT_EQ(maker->ticks, 4);
}

namespace {
struct Thrower : Component {
    QUORVANE_COMPONENT(TweenThrower)
    Sequence boom() {
        // Suspends first, so the error is thrown when the scene resumes the sequence and not
        // inside the test's own call to startSequence.
        co_await wait(0.1f);
        throw std::runtime_error("boom");
    }
};
}  // namespace

TEST(Sequences, AnErrorInsideASequenceIsLoggedAndEndsOnlyThatSequence) {
    TestGame game;
    Thrower* t = nullptr;
    game.build([&](Scene& s) { t = &s.createObject("t").addComponent<Thrower>(); });
    t->startSequence(t->boom());
    game.seconds(0.5);
    // Exactly one entry, although 0.5 seconds cover many frames: a sequence that threw is dropped
    // and not resumed again.
    EXPECT_EQ(game.log.countContaining(LogLevel::Error, "boom"), 1);
    EXPECT_EQ(game.scene().sequences().runningCount(), 0u);
}

// ---- tweens ----

TEST_F(Fixture, PingPongOnceInOutCubicReadsOneAtTAndZeroAtTwoTAndCompletesOnce) {
    // Starts outside the tween's range of 0 to 1, so a tween that does not update cannot pass for
    // one that reads 0.
    float value = -1.0f;
    int completions = 0;
    game.scene()
        .tweens()
        .value(*object, 0.0f, 1.0f, 0.5f, [&](float v) { value = v; })
        .ease(Ease::InOutCubic)
        .pingPong()
        .onComplete([&] { ++completions; });
    // Each way lasts 0.5 seconds. At 0.25 the eased value is 4 * 0.5^3 = 0.5, at 0.5 it reaches 1,
    // and at 1.0 it is back at 0, where the completion runs.
    game.seconds(0.25);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    game.seconds(0.25);
    EXPECT_FLOAT_EQ(value, 1.0f);
    game.seconds(0.5);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(completions, 1);
    game.seconds(1.0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(game.scene().tweens().runningCount(), 0u);
}

// Half of a one-second tween from 0 to 10 gives 5, and two seconds at scale 0 must leave it there
// instead of finishing it.
TEST_F(Fixture, TweensStandStillAtTimeScaleZero) {
    float value = 0.0f;
    game.scene().tweens().value(*object, 0.0f, 10.0f, 1.0f, [&](float v) { value = v; });
    game.seconds(0.5);
    EXPECT_NEAR(value, 5.0f, 1e-3f);
    game.engine.time().timeScale = 0.0f;
    game.seconds(2.0);
    EXPECT_NEAR(value, 5.0f, 1e-3f);
}

TEST_F(Fixture, CancelledTweenNeverUpdatesOrCompletesAgain) {
    int updates = 0, completions = 0;
    TweenHandle h =
        game.scene().tweens().value(*object, 0, 1, 1.0f, [&](float) { ++updates; }).onComplete([&] {
            ++completions;
        });
    game.seconds(0.5);
    // The number of updates depends on the frame length, so the test compares with a count taken
    // just before the cancel instead of a fixed number.
    const int seen = updates;
    game.scene().tweens().cancel(h);
    game.seconds(1.0);
    EXPECT_EQ(updates, seen);
    EXPECT_EQ(completions, 0);
    game.scene().tweens().cancel(h);  // cancelling a finished tween does nothing
}

// Uses a second object, so that the owner can be destroyed while the fixture's own object lives
// on. The move and the value tween both belong to it, and neither may update or complete
// afterwards.
TEST_F(Fixture, DestroyedOwnersTweenNeverRunsAgain) {
    SceneObject& box = game.scene().createObject("box");
    int updates = 0, completions = 0;
    game.scene().tweens().move(box, Vec3(10, 0, 0), 1.0f).onComplete([&] { ++completions; });
    game.scene().tweens().value(box, 0, 1, 1.0f, [&](float) { ++updates; });
    game.seconds(0.5);
    EXPECT_NEAR(box.position().x, 5.0f, 1e-3f);
    const int seen = updates;
    box.destroy();
    game.seconds(1.0);
    EXPECT_EQ(updates, seen);
    EXPECT_EQ(completions, 0);
}

TEST_F(Fixture, ATweenStartedOnAnAlreadyDestroyedObjectNeverRuns) {
    SceneObject& box = game.scene().createObject("box");
    box.destroy();  // dead at once, freed at the end of the frame
    int updates = 0, completions = 0;
    // A duration of 0 leaves no time to wait for, so a tween accepted for the dead object would
    // soon call both callbacks. The handle must already read as not running before any frame.
    TweenHandle h = game.scene().tweens().value(box, 0, 1, 0.0f, [&](float) { ++updates; }).onComplete([&] {
        ++completions;
    });
    EXPECT_FALSE(game.scene().tweens().isRunning(h));
    game.seconds(0.5);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(completions, 0);
}

namespace {
// A component that starts a tween whose callbacks throw, from its scene start.
class TweenThrower : public Component {
  public:
    QUORVANE_COMPONENT(TweenThrower)
    void onSceneStart() override {
        // The tween is given the object and not the component, yet the log lines checked below
        // must name both. Starting it from the component's own scene start is what the test relies
        // on for that.
        scene()
            .tweens()
            .value(object(), 0, 1, 0.1f, [](float) { throw std::runtime_error("update broke"); })
            .onComplete([] { throw std::runtime_error("completion broke"); });
    }
};
}  // namespace

TEST(Tweens, AnErrorInATweenCallbackIsLoggedWithTheComponentAndObjectThatStartedIt) {
    TestGame game;
    game.build([](Scene& s) { s.createObject("ship").createChild("gun").addComponent<TweenThrower>(); });
    game.seconds(0.5);
    // At least one, because the number of updates in 0.1 seconds depends on the frame length. The
    // single completion entry below shows that a throwing update does not end the tween early.
    EXPECT_GE(
        game.log.countContaining(LogLevel::Error, "TweenThrower on 'ship/gun', tween update: update broke"),
        1)
        << "once for every update";
    EXPECT_EQ(game.log.countContaining(LogLevel::Error,
                                       "TweenThrower on 'ship/gun', tween completion: completion broke"),
              1);
}

TEST_F(Fixture, EasesAndCurvesShapeTheValue) {
    struct Case {
        Ease ease;
        float atQuarter;
    };
    // At 0.25, OutCubic gives 1 - 0.75^3 = 0.578125, InOutCubic gives 4 * 0.25^3 = 0.0625 and
    // OutCircular gives sqrt(1 - 0.75^2) = 0.6614378.
    for (Case c : {Case{Ease::Linear, 0.25f}, Case{Ease::OutCubic, 0.578125f},
                   Case{Ease::InOutCubic, 0.0625f}, Case{Ease::OutCircular, 0.6614378f}}) {
        EXPECT_NEAR(applyEase(c.ease, 0.25f), c.atQuarter, 1e-5f);
        EXPECT_FLOAT_EQ(applyEase(c.ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(applyEase(c.ease, 1.0f), 1.0f);
    }
    // The middle key lies above 1, so at half time the value is 10 * 1.2 = 12. An eased fraction
    // must therefore not be clamped to the range from 0 to 1.
    EaseCurve overshoot{{{0, 0}, {0.5f, 1.2f}, {1, 1}}};
    float value = 0.0f;
    game.scene().tweens().value(*object, 0, 10, 1.0f, [&](float v) { value = v; }).ease(overshoot);
    game.seconds(0.5);
    EXPECT_NEAR(value, 12.0f, 1e-3f);
}

TEST_F(Fixture, WaitingSequencesAndRunningTweensAllocateNothingPerFrame) {
    // The wait and the tween last 100 seconds, far longer than the frames run here, so nothing
    // finishes or starts while allocations are counted.
    host->startSequence(host->countEvery(100.0f));
    host->startSequence(host->waitForFlag());
    float sink = 0;
    game.scene().tweens().value(*object, 0, 1, 100.0f, [&](float v) { sink = v; }).pingPong(-1);
    game.frames(5);  // let every buffer reach its size
    const long long before = testing_support::allocationCount();
    game.frames(300);
    EXPECT_EQ(testing_support::allocationCount() - before, 0);
    EXPECT_GT(sink, 0.0f);
}

// Tweens and sequences started in play (a hit's flash, a pick-up's text) take the storage that
// finished ones left: more at once than a block of tween slots, started from callbacks too; and a
// finished tween lets go of what its callbacks held.
TEST_F(Fixture, TweensAndSequencesStartedInPlayReuseWhatFinishedOnesLeft) {
    const Handle<Host> self(host);
    // Its use count shows who still holds the callbacks. Each tween stores two copies, one in its
    // update and one in its completion, while burst captures by reference and adds none, so 1
    // means that only this variable is left.
    const auto held = std::make_shared<int>(0);
    std::vector<float> values(50, 0.0f);
    auto burst = [&] {
        for (std::size_t i = 0; i < values.size(); ++i)
            game.scene()
                .tweens()
                .value(*object, 0.0f, static_cast<float>(i), 0.1f,
                       [&values, i, held](float v) { values[i] = v; })
                .onComplete([self, held] {
                    // Starts a sequence from inside a tween's completion. The 0.1 second tween and
                    // the 0.05 second wait both fit in the 0.3 seconds that follow a burst, so
                    // each burst adds 50 ticks.
                    if (self) self->startSequence(self->tickAfter(0.05f));
                });
    };
    burst();
    game.seconds(0.3);
    EXPECT_EQ(host->ticks, 50);
    EXPECT_EQ(held.use_count(), 1) << "the finished tweens' slots hold nothing";
    const long long before = testing_support::allocationCount();
    burst();
    game.seconds(0.3);
    if (!kFramesGoBackToTheHeap) EXPECT_EQ(testing_support::allocationCount() - before, 0);
    EXPECT_EQ(host->ticks, 100);
    // Compared exactly, not nearly: the last update of a tween has to deliver its end value
    // itself.
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], static_cast<float>(i));
}
