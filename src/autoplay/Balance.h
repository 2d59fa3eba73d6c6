#pragma once
// `quorvane balance`: plays levels headless over many seeds, each run in its own process with
// its own fresh data folder (the game's records are process-wide), as many at once as there are
// cores, and prints a table per level and ship: once with the autopilot at the controls (the
// expert pilot, or the human pilot with a person's limits) and once with no input at all.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// One level run's result, as the game's --report line gives it.
struct BalanceRun {
    int level = 0;
    int ship = 0;
    bool autopilot = true;
    bool human = false;  ///< the autopilot with a person's limits, not the expert
    unsigned seed = 0;
    std::string result;  ///< "won", "lost" or "unfinished"; "failed" when the run did not report
    double seconds = 0.0;
    int score = 0;
    int coins = 0;
    int hp = 0;
    int wave = 0;
    int waves = 0;
    std::string cause;
    int earlyDamage = 0;  ///< hit points lost in the first 20 s after the release
};

/// Reads a --report line; nothing when it is not one.
std::optional<BalanceRun> parseReportLine(const std::string& line);

/// The report's tables (Markdown) for `runs`, grouped by level, ship and input.
std::string balanceTables(const std::vector<BalanceRun>& runs);

/// Runs the command with the arguments after "balance"; `program` is this executable and
/// `content` the content folder its runs play (whose ship records name the ships there are).
int runBalanceCommand(const std::vector<std::string>& args, const std::string& program,
                      const std::filesystem::path& content, std::ostream& out, std::ostream& err);

/// The most runs one balance call makes (levels x ships x inputs x --runs).
constexpr long long kMaxBalanceRuns = 100000;

/// The ids of the ship records in `content`/data/ships, in order; empty when there are none.
std::vector<int> shipIdsIn(const std::filesystem::path& content);

}  // namespace app
