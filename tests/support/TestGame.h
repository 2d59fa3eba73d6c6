#pragma once
// The test harness: a real engine, headless, with a fresh temporary data folder, the log captured,
// every piece of static state reset and the random source seeded. Time is stepped by hand.
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace testing_support {

class TestGame {
  public:
    static constexpr double kFrame = 1.0 / 60.0;

    TestGame();
    ~TestGame();
    TestGame(const TestGame&) = delete;
    TestGame& operator=(const TestGame&) = delete;

    platform::Engine engine;
    platform::LogCapture log;

    platform::Scene& scene() { return engine.activeScene(); }
    /// Starts a scene built by `build`, with the load rules: every object exists before any is created.
    platform::Scene& build(const std::function<void(platform::Scene&)>& build, std::string name = "Test");

    /// Runs `n` frames of `dt` seconds.
    void frames(int n, double dt = kFrame);
    /// Runs frames of 1/60 s until `seconds` of real time have passed (rounded to whole frames).
    void seconds(double seconds);
    /// Runs frames one physics step long, so that exactly `n` physics steps run (at time scale 1).
    void physicsSteps(int n);
    /// Runs frames of 1/60 s until `done` holds; true then. Work on another thread (a background
    /// scene load) takes real time, however slow the machine: it gives up only once both
    /// `gameSeconds` of frames and `realSeconds` of real time have passed.
    bool framesUntil(const std::function<bool()>& done, double gameSeconds, double realSeconds = 30.0);

    /// The fresh data folder of this test (already set as the persistent data path).
    const std::string& dataDir() const { return dataDir_; }

  private:
    std::string dataDir_;
};

/// True in the address sanitizer's build, which gives sequence frames back to the heap (to catch
/// one used after its sequence ended): there, starting a sequence calls the heap.
constexpr bool sequenceFramesFromHeap() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

/// Number of heap allocations made on this thread since the program started (operator new and,
/// where the C library allows it, malloc and its kin).
long long allocationCount();
/// The same, made on every thread of the program.
long long allocationCountAllThreads();
/// While on, each allocation counted on any thread also keeps its call stack (the first few
/// hundred), for `describeAllocationSites`; switching it on forgets those kept before.
void recordAllocationSites(bool on, bool forget = true);
/// The call stacks kept, the most frequent first (at most `most`), one frame a line with its
/// function where the program exports it and its module and offset, for addr2line.
std::string describeAllocationSites(int most = 10);
/// Of the allocations whose call stacks were kept, how many were made by the code of a library:
/// a shared one whose file name holds `library` ("libbox2d"), or one linked into the program whose
/// functions' names begin with `namePrefix` ("b2"; the test programs export their names). 0 where
/// no stacks are kept.
long long allocationsMadeBy(std::string_view library, std::string_view namePrefix);

}  // namespace testing_support
