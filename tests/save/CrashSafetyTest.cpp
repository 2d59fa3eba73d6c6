// Saves interrupted at random moments: a child process saves in a tight loop and is killed; after
// every kill each file must still decode to a value that was written whole. Half the runs save
// at once, half through the writer thread.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>

#include "save/SerializationManager.h"
#include "support/TestGame.h"
#include "support/WasmSkips.h"

using game::SaveValue;
using game::SerializationManager;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::int32_t kValuesPerRun = 1'000'000;

// Five consecutive numbers from `first`: a file mixing two saves cannot pass for one.
std::vector<std::int32_t> scoresFrom(std::int32_t first) {
    return {first, first + 1, first + 2, first + 3, first + 4};
}

/// Saves in a loop until killed; writes a byte to `started` once the first pair of saves is down, so
/// that the parent's random delay counts from there whatever the machine's load.
/// In Background mode the saves go through the writer thread, as in the game.
[[noreturn]] void saveUntilKilled(std::int32_t base, int started, SerializationManager::WriteMode mode) {
    SerializationManager::setWriteMode(mode);
    const auto giveUp = Clock::now() + std::chrono::seconds(10);  // never outlive a lost parent
    for (std::int32_t i = base + 1; Clock::now() < giveUp; ++i) {
        SerializationManager::Save("coins", i);
        SerializationManager::Save("high_scores", scoresFrom(i));
        if (i == base + 1) {
            SerializationManager::flush();
            const char byte = 1;
            (void)!write(started, &byte, 1);
        }
    }
    _exit(0);
}

/// The first number held by a file after a run: the one before the run, or one the run wrote.
std::int32_t checkWritten(std::int32_t stored, std::int32_t before, std::int32_t base) {
    EXPECT_TRUE(stored == before || (stored > base && stored < base + kValuesPerRun))
        << stored << " was never written (before " << before << ", run from " << base << ")";
    return stored;
}

}  // namespace

TEST(SaveCrashSafety, EveryFileDecodesToAWrittenValueAfterAKillAtARandomMoment) {
    SKIP_WITHOUT_PROCESSES();
    testing_support::TestGame game;
    ASSERT_TRUE(SerializationManager::Save("coins", std::int32_t{0}));
    ASSERT_TRUE(SerializationManager::Save("high_scores", scoresFrom(0)));

    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> delayMicros(0, 4000);
    std::int32_t coins = 0, firstScore = 0;
    int kills = 0, runsThatWrote = 0;
    // QUORVANE_KILL_RUNS=1000 asks for a longer run (docs/reliability.md); the suite stops at 3 s.
    const char* asked = std::getenv("QUORVANE_KILL_RUNS");
    const int wanted = asked ? std::max(1, std::atoi(asked)) : 300;
    const auto deadline = Clock::now() + std::chrono::seconds(asked ? 3600 : 3);
    while (kills < wanted && Clock::now() < deadline) {
        const std::int32_t base = (kills + 1) * kValuesPerRun;
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // Every other run saves through the writer thread.
        if (child == 0)
            saveUntilKilled(base, started[1],
                            kills % 2 ? SerializationManager::WriteMode::Background
                                      : SerializationManager::WriteMode::Immediate);
        close(started[1]);
        char byte = 0;
        (void)!read(started[0], &byte, 1);
        close(started[0]);
        usleep(static_cast<useconds_t>(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ++kills;

        auto storedCoins = SerializationManager::Load("coins");
        auto storedScores = SerializationManager::Load("high_scores");
        ASSERT_TRUE(storedCoins && std::holds_alternative<std::int32_t>(*storedCoins))
            << "after kill " << kills;
        ASSERT_TRUE(storedScores && std::holds_alternative<std::vector<std::int32_t>>(*storedScores))
            << "after kill " << kills;
        const auto& scores = std::get<std::vector<std::int32_t>>(*storedScores);
        ASSERT_EQ(scores.size(), 5u);
        EXPECT_EQ(scores, scoresFrom(scores[0])) << "a file mixes two saves";

        const std::int32_t before = coins;
        coins = checkWritten(std::get<std::int32_t>(*storedCoins), coins, base);
        firstScore = checkWritten(scores[0], firstScore, base);
        if (coins != before) ++runsThatWrote;
    }
    EXPECT_TRUE(game.log.lines().empty());
    EXPECT_GE(kills, 30);
    EXPECT_EQ(runsThatWrote, kills) << "a save that had returned was lost";
    std::cout << kills << " kills, " << runsThatWrote << " of them after at least one save\n";
}
