// Saves interrupted at random moments: a child process saves in a tight loop and is killed; after
// every kill each file (coins, levels, scores) must still decode to a value that was written whole,
// and a purchase is never found paid and not given. Half the runs save at once, half through the writer
// thread.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>

#include "menus/SelectionScreen.h"
#include "menus/ShopPage.h"
#include "menus/ShopShips.h"
#include "save/CoinManager.h"
#include "save/PurchaseShipsManager.h"
#include "save/SerializationManager.h"
#include "support/TestGame.h"
#include "support/WasmSkips.h"

using game::SaveValue;
using game::SerializationManager;
using Clock = std::chrono::steady_clock;
using WriteMode = SerializationManager::WriteMode;

namespace {

constexpr std::int32_t kValuesPerRun = 1'000'000;
constexpr std::int32_t kCoins = 1'000'000;  // before each purchase

/// Kills per test; QUORVANE_KILL_RUNS=1000 asks for a longer run (docs/reliability.md).
int killsWanted() {
    const char* asked = std::getenv("QUORVANE_KILL_RUNS");
    return asked ? std::max(1, std::atoi(asked)) : 200;
}

/// Forks `wanted` children one after another and kills each with SIGKILL at a random instant up to
/// `maxDelayMicros` after it has said it started; `check` looks at the files after each kill.
/// `saveUntilKilled(run, mode, started)` saves in a loop until it is killed and calls `started`
/// once its loop is under way; every other run saves through the writer thread. Returns the kills.
int killRepeatedly(int wanted, int maxDelayMicros,
                   const std::function<void(int, WriteMode, const std::function<void()>&)>& saveUntilKilled,
                   const std::function<void(int)>& check) {
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> delayMicros(0, maxDelayMicros);
    const auto deadline = Clock::now() + std::chrono::hours(1);
    int kills = 0;
    while (kills < wanted && Clock::now() < deadline && !testing::Test::HasFatalFailure()) {
        int started[2];
        if (pipe(started) != 0) break;
        const pid_t child = fork();
        if (child < 0) break;
        if (child == 0) {
            close(started[0]);
            const int signal = started[1];
            saveUntilKilled(kills, kills % 2 ? WriteMode::Background : WriteMode::Immediate, [signal] {
                const char byte = 1;
                (void)!write(signal, &byte, 1);
            });
            _exit(0);
        }
        close(started[1]);
        char byte = 0;
        (void)!read(started[0], &byte, 1);
        close(started[0]);
        usleep(static_cast<useconds_t>(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        ++kills;
        SCOPED_TRACE("after kill " + std::to_string(kills));
        check(kills);
    }
    return kills;
}

/// Gives up the loop of a child that outlived its parent.
bool stillWanted(Clock::time_point since) {
    return Clock::now() < since + std::chrono::seconds(10);
}

// Five consecutive numbers from `first`: a file mixing two saves cannot pass for one.
std::vector<std::int32_t> scoresFrom(std::int32_t first) {
    return {first, first + 1, first + 2, first + 3, first + 4};
}

/// The first number held by a file after a run: the one before the run, or one the run wrote.
std::int32_t checkWritten(std::int32_t stored, std::int32_t before, std::int32_t base) {
    EXPECT_TRUE(stored == before || (stored > base && stored < base + kValuesPerRun))
        << stored << " was never written (before " << before << ", run from " << base << ")";
    return stored;
}

template <class Shape>
Shape decoded(const std::string& key) {
    const SerializationManager::StoredFile file = SerializationManager::inspect(key);
    EXPECT_TRUE(file.value && std::holds_alternative<Shape>(*file.value)) << key << ": " << file.problem;
    return file.value && std::holds_alternative<Shape>(*file.value) ? std::get<Shape>(*file.value) : Shape{};
}

}  // namespace

TEST(SaveCrashSafety, EveryFileDecodesToAWrittenValueAfterAKillAtARandomMoment) {
    SKIP_WITHOUT_PROCESSES();
    testing_support::TestGame game;
    ASSERT_TRUE(SerializationManager::Save("coins", std::int32_t{0}));
    ASSERT_TRUE(SerializationManager::Save("high_scores", scoresFrom(0)));
    ASSERT_TRUE(SerializationManager::Save("levels_unlocked", std::vector<bool>(5, true)));

    std::int32_t coins = 0, firstScore = 0;
    int runsThatWrote = 0;
    auto base = [](int run) { return (run + 1) * kValuesPerRun; };
    const int kills = killRepeatedly(
        killsWanted(), 4000,
        [&](int run, WriteMode mode, const std::function<void()>& started) {
            SerializationManager::setWriteMode(mode);
            const auto since = Clock::now();
            for (std::int32_t i = base(run) + 1; stillWanted(since); ++i) {
                SerializationManager::Save("coins", i);
                SerializationManager::Save("high_scores", scoresFrom(i));
                SerializationManager::Save("levels_unlocked",
                                           std::vector<bool>{true, i % 2 == 0, true, i % 3 == 0, true});
                if (i == base(run) + 1) {
                    SerializationManager::flush();
                    started();
                }
            }
        },
        [&](int killed) {
            const auto levels = decoded<std::vector<bool>>("levels_unlocked");
            ASSERT_EQ(levels.size(), 5u);
            EXPECT_TRUE(levels[0] && levels[2] && levels[4]) << "a level was locked again";
            const auto scores = decoded<std::vector<std::int32_t>>("high_scores");
            ASSERT_EQ(scores.size(), 5u);
            EXPECT_EQ(scores, scoresFrom(scores[0])) << "a file mixes two saves";
            const std::int32_t before = coins;
            coins = checkWritten(decoded<std::int32_t>("coins"), coins, base(killed - 1));
            firstScore = checkWritten(scores[0], firstScore, base(killed - 1));
            if (coins != before) ++runsThatWrote;
        });
    EXPECT_TRUE(game.log.lines().empty());
    EXPECT_EQ(kills, killsWanted());
    EXPECT_EQ(runsThatWrote, kills) << "a save that had returned was lost";
    std::cout << kills << " kills, " << runsThatWrote << " of them after at least one save\n";
}

// A child buys the second ship in the shop as the player does, then gives it back (coins first) so
// that it can buy it again, over and over. After every kill the coins on disk plus the price of the
// ship if the disk holds it bought are never less than the coins at the start: never paid and not
// given.
TEST(SaveCrashSafety, APurchaseIsNeverFoundPaidAndNotGivenAfterAKill) {
    SKIP_WITHOUT_PROCESSES();
    testing_support::TestGame game;
    auto startingFiles = [] {
        ASSERT_TRUE(SerializationManager::Save("coins", kCoins));
        ASSERT_TRUE(SerializationManager::Save("purchased_ships", std::vector<bool>{true, false, false}));
        ASSERT_TRUE(SerializationManager::Save("equipped_ship_id", std::int32_t{0}));
    };
    startingFiles();
    menus_test::SelectionScreen screen{game};
    screen.open();
    screen.tap("Canvas/LevelSelect/Shop");
    auto& shop = screen.get<game::ShopShips>("Canvas/Shop");
    ASSERT_EQ(shop.pages.size(), 3u);
    game::ShopPage& page = *shop.pages[1]->findInChildren<game::ShopPage>(true);
    const int id = page.ship->id;
    const std::int32_t price = page.ship->price;
    ASSERT_GT(price, 0);

    int caughtBetween = 0;  // kills that found the ship saved and the coins not yet
    const int kills = killRepeatedly(
        killsWanted(), 8000,
        [&](int, WriteMode mode, const std::function<void()>& started) {
            game::CoinManager::LoadData();
            ASSERT_TRUE(game::PurchaseShipsManager::LoadData());
            SerializationManager::setWriteMode(mode);
            const auto since = Clock::now();
            for (bool first = true; stillWanted(since); first = false) {
                page.Buy();
                if (first) {
                    SerializationManager::flush();
                    started();
                }
                game::CoinManager::AddAmount(price);
                game::PurchaseShipsManager::purchasedShips()[static_cast<std::size_t>(id)] = false;
                game::PurchaseShipsManager::equippedShipId() = 0;
                game::PurchaseShipsManager::SaveData();
            }
        },
        [&](int) {
            const std::int32_t coins = decoded<std::int32_t>("coins");
            const std::vector<bool> ships = decoded<std::vector<bool>>("purchased_ships");
            decoded<std::int32_t>("equipped_ship_id");
            ASSERT_EQ(ships.size(), 3u);
            const bool given = ships[static_cast<std::size_t>(id)];
            EXPECT_GE(coins + (given ? price : 0), kCoins) << "paid and not given";
            EXPECT_LE(coins + (given ? price : 0), kCoins + price);
            caughtBetween += given && coins == kCoins;
            startingFiles();
        });
    EXPECT_EQ(kills, killsWanted());
    std::cout << kills << " kills, " << caughtBetween << " of them between the ship's save and the coins'\n";
}
