// Handles over the table of lives: a slot freed by a destroyed target and taken by a new one must
// never bring an old handle back to life, and the table must stay right while several games make
// and end objects at once on their own threads (as the balance runs do).
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/core/Handle.h"
#include "support/WasmSkips.h"

using namespace platform;

namespace {

struct Target : Lifetime {
    int value = 0;
    void end() { markDead(); }
};

TEST(Handles, ASlotTakenAgainByANewTargetLeavesOldHandlesDead) {
    // Ended targets free their slots, and the next targets take them again (the free list is
    // last in, first out): each old handle must stay dead however often its slot is reused.
    std::vector<Handle<Target>> old;
    for (int round = 0; round < 4; ++round) {
        std::vector<Target> targets(8);
        for (Target& t : targets) old.emplace_back(&t);
        Handle<Target> kept(&targets[3]);
        targets[3].end();
        EXPECT_EQ(kept.get(), nullptr);
        EXPECT_TRUE(kept.wasSet());
        EXPECT_THROW(kept->value++, DeadHandleError);
        // A handle made from a target already ended is set, and dead.
        Handle<Target> late(&targets[3]);
        EXPECT_TRUE(late.wasSet());
        EXPECT_EQ(late.get(), nullptr);

        Target fresh;  // takes the slot targets[3] freed
        Handle<Target> now(&fresh);
        EXPECT_EQ(now.get(), &fresh);
        EXPECT_EQ(kept.get(), nullptr);
        EXPECT_FALSE(now.sameAs(kept));
        for (std::size_t i = 0; i + 8 < old.size(); ++i) EXPECT_EQ(old[i].get(), nullptr) << "handle " << i;
    }
    for (const Handle<Target>& h : old) EXPECT_EQ(h.get(), nullptr);
    EXPECT_FALSE(Handle<Target>().wasSet());
    EXPECT_TRUE(Handle<Target>().sameAs(Handle<Target>(nullptr)));
}

TEST(Handles, GamesOnSeveralThreadsKeepTheirHandlesRight) {
    SKIP_WITHOUT_THREADS();
    constexpr int kThreads = 4, kRounds = 2000, kAlive = 16;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k)
        threads.emplace_back([k, &wrong] {
            std::vector<std::unique_ptr<Target>> live;
            std::vector<std::pair<Handle<Target>, Target*>> alive;  // handles whose targets live
            std::vector<Handle<Target>> dead;
            for (int round = 0; round < kRounds; ++round) {
                live.push_back(std::make_unique<Target>());
                alive.emplace_back(live.back().get(), live.back().get());
                if (live.size() > kAlive) {  // the oldest goes
                    dead.push_back(alive.front().first);
                    alive.erase(alive.begin());
                    live.erase(live.begin());
                }
                for (const auto& [handle, target] : alive) wrong[k] += handle.get() != target;
                if (round % 64 == 0)
                    for (const Handle<Target>& h : dead) wrong[k] += h.get() != nullptr;
            }
        });
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < kThreads; ++k) EXPECT_EQ(wrong[k], 0) << "thread " << k;
}

}  // namespace
