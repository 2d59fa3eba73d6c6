/*
 * Drives the engine by hand: the stepping methods all end in engine.frame, so game time moves only
 * when a test asks. The constructor resets the shared static state and makes the data folder that
 * the destructor deletes.
 */
#include "support/TestGame.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/core/AppInfo.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/StaticState.h"

namespace testing_support {

TestGame::TestGame() {
    platform::StaticState::resetAll();
    platform::Layers::resetNames();
    platform::Random::seed(12345);
    // A writable array, because mkdtemp fills in the X's in place. If it fails, dataDir_ stays
    // empty and the destructor removes nothing.
    char pattern[] = "/tmp/quorvane-test-XXXXXX";
    if (char* made = mkdtemp(pattern)) dataDir_ = made;
    platform::AppInfo::setPersistentDataPath(dataDir_);
}

TestGame::~TestGame() {
    std::error_code ignored;
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ignored);
}

platform::Scene& TestGame::build(const std::function<void(platform::Scene&)>& build, std::string name) {
    return engine.startScene(std::move(name), build);
}

void TestGame::frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
}

void TestGame::seconds(double seconds) {
    // 0.5 s gives 30 frames; 0.005 s is 0.3 of a frame and runs none.
    frames(static_cast<int>(std::lround(seconds / kFrame)));
}

void TestGame::physicsSteps(int n) {
    for (int i = 0; i < n; ++i) engine.frame(engine.time().stepSeconds);
}

bool TestGame::framesUntil(const std::function<bool()>& done, double gameSeconds, double realSeconds) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    for (double t = 0; !done(); t += kFrame) {
        if (t >= gameSeconds && std::chrono::steady_clock::now() >= giveUp) return false;
        frames(1);
        // The pause gives other threads real time to finish their work, and is skipped once done
        // holds.
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testing_support
