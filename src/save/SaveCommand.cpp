/*
 * Parses and runs the save inspector's commands. runSaveCommand separates options from words,
 * settles which command was given and looks up the key before it switches the data folder. For
 * `set`, the key's row in kKeys drives parseValue, which turns the text into a SaveValue, and the
 * store then inspects the old file and writes the new one. For `show`, the same table is walked
 * and each file is inspected and described without being changed.
 */
#include "save/SaveCommand.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/AppInfo.h"
#include "save/SerializationManager.h"

namespace game {

namespace {

constexpr int kDone = 0;
constexpr int kSaveFailed = 1;
constexpr int kBadCommand = 2;

constexpr std::string_view kUsage =
    "usage: quorvane save show [--data-dir DIR]\n"
    "       quorvane save set KEY VALUE [--data-dir DIR]\n"
    "DIR is the game's data folder (its saves are in DIR/saves); by default the one the game uses.\n"
    "VALUE is an integer, true or false, or a comma-separated list of them, as the key holds.\n";

/// What a key holds, as the game writes it.
struct KeyRule {
    std::string_view key;
    // Compared directly with SaveValue::index(), so it must follow the order of the variant's
    // alternatives.
    std::size_t shape;      // index of the SaveValue alternative
    std::size_t minLength;  // arrays: fewest elements
    std::size_t maxLength;  // arrays: most elements
    bool nonNegative;       // integers: refuse values below 0
};

constexpr std::size_t kInt = 0, kBool = 1, kBoolArray = 2, kIntArray = 3;
// The largest std::size_t, so the upper length test in parseValue can't fail for a row that uses
// it.
constexpr std::size_t kAnyLength = static_cast<std::size_t>(-1);

// The row order is the order `show` prints and saveKeys returns. The lengths of single-value rows
// are not read, hence the zeros.
constexpr KeyRule kKeys[] = {
    {"coins", kInt, 0, 0, false},
    {"levels_unlocked", kBoolArray, 5, 5, false},
    {"high_scores", kIntArray, 5, 5, true},
    {"purchased_ships", kBoolArray, 1, kAnyLength, false},
    {"equipped_ship_id", kInt, 0, 0, true},
    {"start_animation", kBool, 0, 0, false},
    {"settings", kBoolArray, 3, 3, false},
    {"controls", kIntArray, 7, 7, true},
    {"key_bindings", kIntArray, 14, 14, false},
};

const KeyRule* findKey(std::string_view key) {
    for (const KeyRule& rule : kKeys)
        if (rule.key == key) return &rule;
    return nullptr;
}

std::string shapeOf(std::size_t shape) {
    // One value of each shape, in the order of kInt to kIntArray, because `shape` is used as the
    // index.
    static const SaveValue examples[] = {std::int32_t{0}, false, std::vector<bool>{},
                                         std::vector<std::int32_t>{}};
    return shapeName(examples[shape]);
}

struct Command {
    std::vector<std::string> words;
    std::optional<std::string> dataDir;
    bool help = false;
};

// Options may stand before, between or after the words. On a refusal the reason is already in
// `err`, and the caller adds the usage text.
std::optional<Command> parseArguments(std::span<const std::string> args, std::ostream& err) {
    Command command;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            command.help = true;
        } else if (args[i] == "--data-dir") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << "error: --data-dir needs a folder\n";
                return std::nullopt;
            }
            // The increment steps over the folder so that it isn't taken for a word. If the option
            // is repeated, the last folder wins.
            command.dataDir = args[++i];
        } else if (args[i].starts_with("--")) {
            // Only a double dash marks an unknown option, so a negative value such as -5 still
            // reaches the words.
            err << "error: unknown option " << args[i] << "\n";
            return std::nullopt;
        } else {
            command.words.push_back(args[i]);
        }
    }
    return command;
}

/// An integer that fits the save format's 32 bits; `why` says what is wrong otherwise.
std::optional<std::int32_t> parseInteger(std::string_view text, std::string& why) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no plus sign. It stops at the first character that
    // doesn't fit, so "12a" leaves `stop` short of `end` and is refused.
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // An overflow is let through here because from_chars still moves `stop` past all the digits:
    // "99999999999" gets the range message below, while "99999999999x" is not an integer.
    if (text.empty() || stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
        why = "is not an integer";
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        why = "is out of range (-2147483648 to 2147483647)";
        return std::nullopt;
    }
    return value;
}

std::optional<bool> parseBoolean(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// Gives one item more than there are commas, keeping empty ones: "1,,3" gives "1", "" and "3", and
// an empty text gives one empty item. The item parsers then refuse the empty ones.
std::vector<std::string_view> splitList(std::string_view text) {
    std::vector<std::string_view> items;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // A length of npos takes the rest of the text, which is the last item.
        items.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    out.append(text);
    out += '"';
    return out;
}

/// The value `text` gives for `rule`, or the reason it is refused.
std::optional<SaveValue> parseValue(const KeyRule& rule, std::string_view text, std::string& why) {
    const bool isArray = rule.shape == kBoolArray || rule.shape == kIntArray;
    const bool isInt = rule.shape == kInt || rule.shape == kIntArray;
    // A single-value key takes the whole text as its one item, so "1,2" for coins is refused as
    // not an integer instead of being split.
    const std::vector<std::string_view> items = isArray ? splitList(text) : std::vector{text};
    if (isArray && (items.size() < rule.minLength || items.size() > rule.maxLength)) {
        // The second wording names no upper limit, as the one row whose lengths differ has none.
        why = rule.minLength == rule.maxLength
                  ? "needs exactly " + std::to_string(rule.minLength) + " entries"
                  : "needs at least " + std::to_string(rule.minLength) + " entry";
        return std::nullopt;
    }
    std::vector<bool> flags;
    std::vector<std::int32_t> numbers;
    for (std::string_view item : items) {
        if (isInt) {
            std::string problem;
            auto number = parseInteger(item, problem);
            // parseInteger leaves `problem` empty on success, so a non-empty one now also marks a
            // well-formed number below zero.
            if (number && rule.nonNegative && *number < 0) problem = "is not a non-negative integer";
            if (!number || !problem.empty()) {
                why = quoted(item) + " " + problem;
                return std::nullopt;
            }
            numbers.push_back(*number);
        } else {
            auto flag = parseBoolean(item);
            if (!flag) {
                why = quoted(item) + " is not true or false";
                return std::nullopt;
            }
            flags.push_back(*flag);
        }
    }
    // A single-value shape has exactly one item, and the loop returns on a bad one, so element 0
    // exists here.
    switch (rule.shape) {
        case kInt:
            return SaveValue(numbers[0]);
        case kBool:
            // Indexing a std::vector<bool> gives a proxy object; the cast makes it a real bool for
            // the variant's boolean alternative.
            return SaveValue(static_cast<bool>(flags[0]));
        case kBoolArray:
            return SaveValue(std::move(flags));
        default:
            return SaveValue(std::move(numbers));
    }
}

std::string describe(const KeyRule& rule, const SerializationManager::StoredFile& file) {
    using State = SerializationManager::FileState;
    switch (file.state) {
        case State::Missing:
            return "no file";
        case State::Unreadable:
            return "cannot be read (" + file.problem + ")";
        case State::Undecodable:
            return "cannot be decoded (" + file.problem + ")";
        case State::Decoded:
            break;
    }
    // Only the Decoded state gets this far, and inspect sets that state only when there is a value
    // to dereference.
    std::string text = formatSaveValue(*file.value);
    // An empty array formats as no text at all, which would leave the column blank.
    if (text.empty()) text = "(empty " + shapeName(*file.value) + ")";
    // Only the shape is compared, not the length or the range.
    if (file.value->index() != rule.shape)
        text +=
            " (wrong shape: " + shapeName(*file.value) + ", the game expects " + shapeOf(rule.shape) + ")";
    return text;
}

// A missing or damaged file is reported in its line and doesn't change the exit status.
int show(std::ostream& out) {
    for (const KeyRule& rule : kKeys) {
        const std::string key(rule.key);
        const auto file = SerializationManager::inspect(key);
        out << key << '\t' << file.path << '\t' << describe(rule, file) << '\n';
    }
    return kDone;
}

// The value is parsed before the store is touched, so a refused one leaves the old file as it was.
int set(const KeyRule& rule, std::string_view text, std::ostream& out, std::ostream& err) {
    std::string why;
    std::optional<SaveValue> value = parseValue(rule, text, why);
    const std::string key(rule.key);
    if (!value) {
        err << "error: bad value for " << key << ": " << why << "; nothing written\n";
        return kBadCommand;
    }
    // A file the game could not use is kept as a ".corrupt" copy rather than lost.
    const auto before = SerializationManager::inspect(key);
    const bool damaged = before.state == SerializationManager::FileState::Unreadable ||
                         before.state == SerializationManager::FileState::Undecodable ||
                         (before.value && before.value->index() != rule.shape);
    // Must come before Save: it marks the key as damaged, which makes the write move the old file
    // aside before the new one takes its name. It also lifts the ban on replacing a file that
    // could not be read.
    if (damaged) SerializationManager::rejectLoaded(key);
    if (!SerializationManager::Save(key, *value)) {
        err << "error: could not write " << before.path << "\n";
        return kSaveFailed;
    }
    out << key << " = " << formatSaveValue(*value) << '\t' << before.path << '\n';
    if (damaged)
        out << "the damaged file was kept as " << before.path << SerializationManager::kDamagedSuffix << '\n';
    return kDone;
}

}  // namespace

// Built once, on the first call. The views point at the string literals in kKeys, so they stay
// valid for the whole run.
const std::vector<std::string_view>& saveKeys() {
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> all;
        for (const KeyRule& rule : kKeys) all.push_back(rule.key);
        return all;
    }();
    return keys;
}

std::optional<SaveValue> parseSaveValue(std::string_view key, std::string_view text, std::string& why) {
    const KeyRule* rule = findKey(key);
    if (!rule) {
        why = "unknown key " + quoted(key);
        return std::nullopt;
    }
    return parseValue(*rule, text, why);
}

int runSaveCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::optional<Command> command = parseArguments(args, err);
    if (!command) {
        err << kUsage;
        return kBadCommand;
    }
    // Help wins over whatever words came with it, but an unknown option has already been refused
    // above.
    if (command->help) {
        out << kUsage;
        return kDone;
    }
    const std::vector<std::string>& words = command->words;
    const bool isShow = words.size() == 1 && words[0] == "show";
    const bool isSet = words.size() == 3 && words[0] == "set";
    if (!isShow && !isSet) {
        err << kUsage;
        return kBadCommand;
    }
    // Stays null for `show`, which never dereferences it.
    const KeyRule* rule = isSet ? findKey(words[1]) : nullptr;
    if (isSet && !rule) {
        err << "error: unknown key \"" << words[1] << "\"; the keys are:";
        for (const KeyRule& known : kKeys) err << ' ' << known.key;
        err << "\n";
        return kBadCommand;
    }
    // Has to precede both commands, since the store builds its paths from this folder.
    if (command->dataDir) platform::AppInfo::setPersistentDataPath(*command->dataDir);
    return isShow ? show(out) : set(*rule, words[2], out, err);
}

}  // namespace game
