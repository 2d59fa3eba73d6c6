/*
 * Expands a command line into a grid of level, ship, input and seed, plays each cell in a child
 * process of the given program, and condenses the results into Markdown tables. The arguments
 * become Settings, are checked against the level count and the ship records, and then form a task
 * list that worker threads drain through a shared atomic index. A worker writes only to its own
 * task's slot, so results keep task order however the threads interleave. The tables are built
 * after the threads have joined.
 */
#include "autoplay/Balance.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string_view>
#include <thread>

#include <unistd.h>

#include "save/LevelManager.h"

namespace app {

namespace {

constexpr const char* kUsage =
    "usage: quorvane balance [--levels FROM-TO] [--runs N] [--ship ID[,ID...]] [--jobs N] [--first-seed N]\n"
    "                        [--input both|autopilot|none] [--pilot expert|human]\n"
    "Plays each level N times (seeds first-seed .. first-seed + N - 1) headless, once with the autopilot\n"
    "(the expert pilot, or the human pilot with a person's limits) and once with no input at all, and\n"
    "prints a table per level and ship.\n";

/// Every level of the game, 1 to the level count.
std::vector<int> everyLevel() {
    std::vector<int> levels;
    for (int level = 1; level <= game::LevelManager::numLevels; ++level) levels.push_back(level);
    return levels;
}

struct Settings {
    std::vector<int> levels = everyLevel();
    std::vector<int> ships{0};
    int runs = 10;
    // Zero stands for no count given; the number of cores is used then.
    int jobs = 0;
    unsigned firstSeed = 1;
    bool autopilot = true;
    bool noInput = true;
    // Has an effect only on runs with the autopilot; playOne clears it for runs without input.
    bool human = false;
};

// Accepts text only when stoi uses all of it and the value lies in min to max, both included. "5x"
// leaves used at 1 against a size of 2 and is refused. Empty text and values beyond int make stoi
// throw, which also ends in nullopt.
std::optional<int> number(const std::string& text, int min, int max) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used != text.size() || value < min || value > max) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// "1-5", "2", "1,3,5" or a mix.
std::optional<std::vector<int>> numberList(const std::string& text, int min, int max) {
    std::vector<int> values;
    std::stringstream parts(text);
    std::string part;
    // An empty part in the middle, as in "1,,3", is refused by number, while "1,3," passes because
    // getline yields nothing after the last comma.
    while (std::getline(parts, part, ',')) {
        const auto dash = part.find('-');
        // "1-5" splits at the first dash into 1 and 5. Without a dash, substr takes the whole
        // part, which then serves as both ends.
        auto from = number(part.substr(0, dash), min, max);
        auto to = dash == std::string::npos ? from : number(part.substr(dash + 1), min, max);
        if (!from || !to || *to < *from) return std::nullopt;
        // Order and repeats are kept: "1-3,2" gives 1, 2, 3, 2.
        for (int v = *from; v <= *to; ++v) values.push_back(v);
    }
    if (values.empty()) return std::nullopt;
    return values;
}

// Makes s one literal word for the shell. A single quote cannot be escaped inside single quotes,
// so each one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

/// Runs a command line, returns what it printed on standard output; `ok` false when it failed.
std::string runChild(const std::string& command, bool& ok) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ok = false;
        return output;
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose waits for the child and returns its status, so ok is true only after an exit code of
    // 0.
    ok = pclose(pipe) == 0;
    return output;
}

// Takes a copy because it sorts. With four values it averages v[1] and v[2]; with five it returns
// v[2].
double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::string fixed(double value, int decimals) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

/// The input column's word for a run: the expert pilot is "autopilot".
std::string_view inputName(const BalanceRun& run) {
    // balanceTables picks its rows by these same three words, so a word changed only here would
    // drop those runs from the tables.
    return !run.autopilot ? "none" : run.human ? "human pilot" : "autopilot";
}

// Plays one task from an emptied data folder. Several threads run this at once, so it works only
// on its arguments, its locals and the folder named after the task.
BalanceRun playOne(const std::string& program, const std::filesystem::path& scratch, int level, int ship,
                   bool autopilot, bool human, unsigned seed) {
    BalanceRun run;
    run.level = level;
    run.ship = ship;
    run.autopilot = autopilot;
    run.human = autopilot && human;
    run.seed = seed;
    // Stands unless a report line is read below, which replaces the whole run.
    run.result = "failed";
    // Level 3, ship 1, seed 7 with the autopilot gives L3-s1-pilot-7. The kind of pilot is not in
    // the name because one call uses a single kind.
    const auto folder = scratch / ("L" + std::to_string(level) + "-s" + std::to_string(ship) +
                                   (autopilot ? "-pilot-" : "-none-") + std::to_string(seed));
    const std::string pilot = run.human ? " --autopilot=human" : " --autopilot";
    // The overloads with an error code do not throw on file system errors; an exception leaving a
    // worker thread would end the whole program.
    std::error_code ignored;
    // A folder left by an earlier process with the same id would bring its old save into this run.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    bool ok = true;
    const std::string quiet = " >/dev/null 2>&1";
    if (ship != 0) {
        std::string ships;
        // One "true" for each id from 0 up to the ship: ship 2 gives "true,true,true".
        for (int i = 0; i <= ship; ++i) ships += i ? ",true" : "true";
        runChild(quoted(program) + " save set purchased_ships " + ships + " --data-dir " +
                     quoted(folder.string()) + quiet,
                 ok);
        runChild(quoted(program) + " save set equipped_ship_id " + std::to_string(ship) + " --data-dir " +
                     quoted(folder.string()) + quiet,
                 ok);
    }
    // The child inherits standard error, so without the redirection its messages would mix with
    // the progress count.
    const std::string command = quoted(program) + " --headless --report --scene Level" +
                                std::to_string(level) + " --seed " + std::to_string(seed) + " --data-dir " +
                                quoted(folder.string()) + (autopilot ? pilot : "") + " 2>/dev/null";
    const std::string output = runChild(command, ok);
    std::stringstream lines(output);
    std::string line;
    // Lines that are not reports are skipped, and the last report wins if there are several.
    while (std::getline(lines, line))
        if (auto parsed = parseReportLine(line)) {
            // What was asked for overrides the report, so the run lands in the right table row.
            // The parser does not set the two pilot flags at all.
            parsed->level = level;
            parsed->ship = ship;
            parsed->autopilot = autopilot;
            parsed->human = run.human;
            run = *parsed;
        }
    std::filesystem::remove_all(folder, ignored);
    return run;
}

}  // namespace

// The brace test turns away ordinary output before the JSON parser sees it. A missing key or wrong
// type throws, so a report is taken whole or not at all; only damage20 may be absent and then
// counts as 0.
std::optional<BalanceRun> parseReportLine(const std::string& line) {
    if (line.empty() || line.front() != '{') return std::nullopt;
    try {
        const auto j = nlohmann::json::parse(line);
        BalanceRun run;
        const std::string scene = j.at("scene").get<std::string>();
        // rfind at position 0 tests for a prefix: "Level12" gives 12. Other scene names leave the
        // level at 0, as does a suffix outside 1 to 1000.
        if (scene.rfind("Level", 0) == 0) run.level = number(scene.substr(5), 1, 1000).value_or(0);
        run.seed = j.at("seed").get<unsigned>();
        run.ship = j.at("ship").get<int>();
        run.result = j.at("result").get<std::string>();
        run.seconds = j.at("seconds").get<double>();
        run.score = j.at("score").get<int>();
        run.coins = j.at("coins").get<int>();
        run.hp = j.at("hp").get<int>();
        run.wave = j.at("wave").get<int>();
        run.waves = j.at("waves").get<int>();
        run.cause = j.at("cause").get<std::string>();
        run.earlyDamage = j.value("damage20", 0);
        return run;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string balanceTables(const std::vector<BalanceRun>& runs) {
    // The ordered map puts the tables in ascending order of level, then ship, whatever the order
    // of the runs. Its pointers refer into runs, which must stay unchanged meanwhile.
    std::map<std::pair<int, int>, std::vector<const BalanceRun*>> groups;
    for (const BalanceRun& r : runs) groups[{r.level, r.ship}].push_back(&r);
    std::ostringstream out;
    for (const auto& [key, group] : groups) {
        out << "### Level" << key.first << ", ship " << key.second << "\n\n"
            << "| input | runs | won | median win (s) | worst win (s) | median score | median coins | median "
               "HP "
               "left (wins) | shortest life (s) | deaths: shot / explosive / ram | did not end | median "
               "damage, "
               "first 20 s | lost in the first 15 s |\n"
            << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
        for (const char* input : {"autopilot", "human pilot", "none"}) {
            // Win times and HP come from wins only, lives from losses only. The other three lists
            // take every run of the row, failed ones with their default zeros.
            std::vector<double> winTimes, scores, coins, hpLeft, lives, early;
            int count = 0, won = 0, shot = 0, blast = 0, ram = 0, open = 0, quick = 0;
            for (const BalanceRun* r : group) {
                if (inputName(*r) != std::string_view(input)) continue;
                ++count;
                scores.push_back(r->score);
                coins.push_back(r->coins);
                early.push_back(r->earlyDamage);
                if (r->result == "won") {
                    ++won;
                    winTimes.push_back(r->seconds);
                    hpLeft.push_back(r->hp);
                } else if (r->result == "lost") {
                    lives.push_back(r->seconds);
                    // The comparison adds 0 or 1: a loss at 14.9 s counts, one at exactly 15.0 s
                    // does not.
                    quick += r->seconds < 15.0;
                    shot += r->cause == "shot";
                    blast += r->cause == "explosive";
                    ram += r->cause == "ram";
                } else {
                    // Takes both "unfinished" and "failed" runs.
                    ++open;
                }
            }
            if (count == 0) continue;
            // max_element on an empty list returns its end, which must not be read, so rows
            // without a win show a dash. The lives column has the same guard.
            const bool anyWin = !winTimes.empty();
            out << "| " << input << " | " << count << " | " << won << " | "
                << (anyWin ? fixed(median(winTimes), 1) : "-") << " | "
                << (anyWin ? fixed(*std::max_element(winTimes.begin(), winTimes.end()), 1) : "-") << " | "
                << fixed(median(scores), 0) << " | " << fixed(median(coins), 0) << " | "
                << (anyWin ? fixed(median(hpLeft), 0) : "-") << " | "
                << (lives.empty() ? "-" : fixed(*std::min_element(lives.begin(), lives.end()), 1)) << " | "
                << shot << " / " << blast << " / " << ram << " | " << open << " | " << fixed(median(early), 0)
                << " | " << quick << " |\n";
        }
        out << "\n";
    }
    return out.str();
}

std::vector<int> shipIdsIn(const std::filesystem::path& content) {
    std::vector<int> ids;
    std::error_code error;
    // A missing folder sets the error code and yields an end iterator, so the loop is skipped and
    // the list stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(content / "data" / "ships", error)) {
        if (entry.path().extension() != ".json" || !entry.is_regular_file(error)) continue;
        std::ifstream in(entry.path());
        // The flags turn exceptions off and allow comments. Malformed JSON gives a discarded
        // value, which is not an object and is skipped below.
        const auto record = nlohmann::json::parse(in, nullptr, false, true);
        if (record.is_object() && record.contains("id") && record["id"].is_number_integer())
            ids.push_back(record["id"].get<int>());
    }
    // Directory order is unspecified, and the ids are shown to the user in this order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

namespace {

std::string listed(const std::vector<int>& values) {
    std::string text;
    for (int v : values) text += (text.empty() ? "" : ", ") + std::to_string(v);
    return text;
}

/// Nothing when every level and ship asked for exists and the runs are not too many; else why not.
std::optional<std::string> checkAgainstTheGame(const Settings& settings,
                                               const std::filesystem::path& content) {
    // Only the upper end needs a check, since parsing already refuses levels below 1.
    for (int level : settings.levels)
        if (level > game::LevelManager::numLevels)
            return "there is no level " + std::to_string(level) + ": the game has levels 1 to " +
                   std::to_string(game::LevelManager::numLevels);
    const std::vector<int> ships = shipIdsIn(content);
    const std::string records = (content / "data" / "ships").string();
    for (int ship : settings.ships) {
        if (std::find(ships.begin(), ships.end(), ship) != ships.end()) continue;
        if (ships.empty())
            return "there is no ship " + std::to_string(ship) + ": no ship records in " + records;
        return "there is no ship " + std::to_string(ship) + ": the ships are " + listed(ships) + " (" +
               records + ")";
    }
    const long long inputs = (settings.autopilot ? 1 : 0) + (settings.noInput ? 1 : 0);
    // Five levels, two ships, both inputs and ten runs make 200. Repeats in the lists count too,
    // and the product is formed in long long because their length has no limit.
    const long long runs = static_cast<long long>(settings.levels.size()) *
                           static_cast<long long>(settings.ships.size()) * inputs * settings.runs;
    if (runs > kMaxBalanceRuns)
        return std::to_string(runs) + " runs asked for; one call makes at most " +
               std::to_string(kMaxBalanceRuns) + " (ask for fewer levels, ships, inputs or --runs)";
    return std::nullopt;
}

}  // namespace

int runBalanceCommand(const std::vector<std::string>& args, const std::string& program,
                      const std::filesystem::path& content, std::ostream& out, std::ostream& err) {
    Settings settings;
    // Apart from help, each option consumes the next argument as its value. A repeated option
    // overrides the earlier one.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            out << kUsage;
            return 0;
        }
        if (i + 1 >= args.size()) {
            err << "error: " << name << " needs a value\n" << kUsage;
            return 2;
        }
        const std::string& value = args[++i];
        bool good = true;
        if (name == "--levels") {
            auto v = numberList(value, 1, 99);
            good = v.has_value();
            if (v) settings.levels = *v;
        } else if (name == "--ship") {
            auto v = numberList(value, 0, 99);
            good = v.has_value();
            if (v) settings.ships = *v;
        } else if (name == "--runs") {
            auto v = number(value, 1, 100000);
            good = v.has_value();
            if (v) settings.runs = *v;
        } else if (name == "--jobs") {
            auto v = number(value, 1, 1024);
            good = v.has_value();
            if (v) settings.jobs = *v;
        } else if (name == "--first-seed") {
            // The highest seed possible is 1073741824 + 99999, which still fits a 32-bit unsigned.
            auto v = number(value, 0, 1 << 30);
            good = v.has_value();
            if (v) settings.firstSeed = static_cast<unsigned>(*v);
        } else if (name == "--pilot") {
            good = value == "expert" || value == "human";
            settings.human = value == "human";
        } else if (name == "--input") {
            good = value == "both" || value == "autopilot" || value == "none";
            // "both" differs from either word and so leaves both inputs on.
            settings.autopilot = value != "none";
            settings.noInput = value != "autopilot";
        } else {
            err << "error: unknown option \"" << name << "\"\n" << kUsage;
            return 2;
        }
        if (!good) {
            err << "error: bad value \"" << value << "\" for " << name << "\n" << kUsage;
            return 2;
        }
    }
    if (auto why = checkAgainstTheGame(settings, content)) {
        err << "error: " << *why << "\n";
        return 2;
    }
    // hardware_concurrency may return 0 when the count is unknown, and at least one worker is
    // needed.
    const int jobs = settings.jobs > 0 ? settings.jobs
                                       : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

    struct Task {
        int level, ship;
        bool autopilot;
        unsigned seed;
    };
    // Both inputs get the same seeds, so their rows compare like with like.
    std::vector<Task> tasks;
    for (int level : settings.levels)
        for (int ship : settings.ships)
            for (bool autopilot : {true, false}) {
                if ((autopilot && !settings.autopilot) || (!autopilot && !settings.noInput)) continue;
                for (int r = 0; r < settings.runs; ++r)
                    tasks.push_back({level, ship, autopilot, settings.firstSeed + static_cast<unsigned>(r)});
            }

    std::error_code error;
    // The process id keeps calls running at the same time out of each other's folders.
    const auto scratch = std::filesystem::temp_directory_path(error) /
                         ("quorvane-balance-" + std::to_string(static_cast<long>(::getpid())));
    // Sized before the threads start, so they can fill separate elements without a lock and
    // nothing is reallocated under them.
    std::vector<BalanceRun> results(tasks.size());
    std::atomic<std::size_t> next{0};
    std::mutex progress;
    std::size_t done = 0;
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            // next++ hands each index to exactly one thread; a thread stops at its first index
            // past the end.
            for (std::size_t i = next++; i < tasks.size(); i = next++) {
                const Task& t = tasks[i];
                results[i] = playOne(program, scratch, t.level, t.ship, t.autopilot, settings.human, t.seed);
                // Taken after the run, so that playing stays parallel and only the counter and the
                // progress line are serialised.
                std::lock_guard lock(progress);
                ++done;
                err << "\r" << done << " / " << tasks.size() << " runs" << std::flush;
            }
        });
    // After this no child is using the scratch folder and the results can be read without a lock.
    for (auto& w : workers) w.join();
    err << "\n";
    std::filesystem::remove_all(scratch, error);

    int failed = 0;
    for (const BalanceRun& r : results) failed += r.result == "failed";
    out << balanceTables(results);
    out << "runs per level and ship: " << settings.runs << " with each input, seeds " << settings.firstSeed
        << " to " << settings.firstSeed + static_cast<unsigned>(settings.runs) - 1 << "\n";
    // The tables are printed even then; the exit code alone tells a script that they are
    // incomplete.
    if (failed) {
        err << "error: " << failed << " runs gave no result\n";
        return 1;
    }
    return 0;
}

}  // namespace app
