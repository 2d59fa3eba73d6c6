/*
 * Turns a run's input into text and back, takes it from the engine's input while a run goes on,
 * and feeds it in again for a replay. When recording, capture appends events to an InputLog, which
 * text puts into lines and write saves. When replaying, read hands the file's text to parse, and
 * feed gives the input the events of each frame; both rely on events standing in frame order.
 * Helpers come in pairs, one writing a form and one reading it (exact and parseExact, hex and
 * unhex), so a change to one needs the matching change to the other. endStateChecksum boils the
 * scene and the save files down to one number by which two runs can be compared.
 */
#include "autoplay/InputLog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "autoplay/FrameTime.h"
#include "autoplay/RunFiles.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "save/SerializationManager.h"

namespace app {

using platform::InputAction;
using platform::PointerEvent;
using platform::Vec2;

namespace {

constexpr const char* kMagic = "quorvane-input";
// parse refuses a log with any other version, so raising this shuts out the logs written before.
constexpr int kVersion = 1;

/// Exact text of a number: a hexadecimal float reads back to the same bits.
std::string exact(double value) {
    char buffer[64];
    // The longest finite double in this form, such as -0x1.fffffffffffffp+1023, takes 24
    // characters, well inside the buffer.
    std::snprintf(buffer, sizeof buffer, "%a", value);
    return buffer;
}

/// A number as people write it ("0.1").
std::string shortNumber(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

/// A finite number written whole; "inf", "nan" and numbers too large for a double are none.
std::optional<double> parseExact(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end test refuses "0.5x". A number
    // such as 1e999 comes back as infinity and falls to the isfinite test.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

/// A finite number that stays finite as a float (positions and stick values are floats).
std::optional<float> parseFloat(const std::string& text) {
    const auto value = parseExact(text);
    // The second test is needed because 1e39 is finite as a double but lies beyond the largest
    // float, about 3.4e38, and turns into infinity in the cast.
    if (!value || !std::isfinite(static_cast<float>(*value))) return std::nullopt;
    return static_cast<float>(*value);
}

/// A whole number from `min` to `max`, nothing else around it.
std::optional<long long> parseWhole(const std::string& text, long long min, long long max) {
    if (text.empty()) return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so an error left by an
    // earlier call would otherwise make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || value < min || value > max) return std::nullopt;
    return value;
}

/// A path inside the data folder: relative, with no "." or ".." parts and no backslashes.
bool isPlainRelativePath(const std::string& name) {
    // writeSaveFiles joins these names to its folder, and joining an absolute path would replace
    // the folder altogether.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    // Walking the path gives its parts: "a/../b" yields "..", and a trailing slash as in "a/"
    // yields an empty last part, so both are refused.
    for (const auto& part : std::filesystem::path(name))
        if (part == "." || part == ".." || part.empty()) return false;
    return true;
}

std::string hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned because a plain char may be negative, and c >> 4 would then
    // index before kDigits. Byte 0xE9 gives 14 and 9, so "e9".
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Takes only what hex writes: an even number of lower-case digits. Empty text is valid and gives
// no bytes, which is how an empty save file comes back.
std::optional<std::string> unhex(const std::string& text) {
    if (text.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The first digit is the high half: "e9" gives 14 * 16 + 9 = 233, the byte 0xE9.
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

const char* pointerWord(PointerEvent::Kind kind) {
    switch (kind) {
        case PointerEvent::Kind::Down:
            return "down";
        case PointerEvent::Kind::Move:
            return "move";
        case PointerEvent::Kind::Up:
            return "up";
    }
    // Reached only by a value outside the enum; every named kind has returned above.
    return "down";
}

// Takes a name's place in the list as the action's value, and actionName indexes the same list the
// other way. Logs therefore hold names rather than numbers, and renaming an action makes older
// logs that use it unreadable.
std::optional<InputAction> actionNamed(const std::string& name) {
    const auto names = platform::enumNames(InputAction::None);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<InputAction>(i);
    return std::nullopt;
}

std::string actionName(InputAction action) {
    return std::string(platform::enumNames(action)[static_cast<std::size_t>(action)]);
}

// Any source other than Keys is written as "gamepad", so a third source would need a word of its
// own here and in readEvent.
const char* sourceWord(int source) {
    return source == static_cast<int>(platform::JoystickSource::Keys) ? "keys" : "gamepad";
}

/// Reads one event line after its frame number; nothing when it is one, else what is wrong.
std::optional<std::string> readEvent(std::istringstream& in, const std::string& word, InputEvent& e) {
    // Each branch checks its words before it fills `e`, so a refused line leaves `e` untouched.
    // Words beyond those a branch needs stay in the stream, where parse finds them and refuses the
    // line.
    std::string a, b, c;
    const std::optional<std::string> bad = "a bad event";
    if (word == "screen") {
        if (!(in >> a >> b)) return bad;
        auto w = parseWhole(a, 1, kMaxScreenSide), h = parseWhole(b, 1, kMaxScreenSide);
        if (!w || !h) return "a screen size outside 1 to " + std::to_string(kMaxScreenSide) + " pixels";
        e.kind = InputEvent::Kind::Screen;
        // Going through float loses nothing: whole numbers up to kMaxScreenSide are exact in a
        // float, so text() can cast them back to the same int.
        e.value = Vec2(static_cast<float>(*w), static_cast<float>(*h));
        return std::nullopt;
    }
    if (word == "dt") {
        if (!(in >> a)) return bad;
        auto s = parseExact(a);
        if (!s || !isLiveFrameLength(*s))
            return "a frame length of \"" + a.substr(0, 40) + "\" s (frames last 0 to " +
                   shortNumber(kMaxFrameSeconds) + " s)";
        e.kind = InputEvent::Kind::FrameSeconds;
        e.seconds = *s;
        return std::nullopt;
    }
    if (word == "down" || word == "move" || word == "up") {
        if (!(in >> a >> b >> c)) return bad;
        auto id = parseWhole(a, INT_MIN, INT_MAX);
        auto x = parseFloat(b), y = parseFloat(c);
        if (!id || !x || !y) return bad;
        e.kind = InputEvent::Kind::Pointer;
        e.id = static_cast<int>(*id);
        e.pointer = word == "down"   ? PointerEvent::Kind::Down
                    : word == "move" ? PointerEvent::Kind::Move
                                     : PointerEvent::Kind::Up;
        e.value = Vec2(*x, *y);
        return std::nullopt;
    }
    if (word == "press" || word == "release") {
        if (!(in >> a)) return bad;
        auto action = actionNamed(a);
        // actionNamed does find "None", since it is in the list of names, so it has to be turned
        // down separately.
        if (!action || *action == InputAction::None) return bad;
        e.kind = InputEvent::Kind::Action;
        e.action = *action;
        e.down = word == "press";
        return std::nullopt;
    }
    if (word == "stick") {
        if (!(in >> a >> b >> c) || (a != "keys" && a != "gamepad")) return bad;
        auto x = parseFloat(b), y = parseFloat(c);
        if (!x || !y) return bad;
        e.kind = InputEvent::Kind::Stick;
        e.id = a == "keys" ? static_cast<int>(platform::JoystickSource::Keys)
                           : static_cast<int>(platform::JoystickSource::Gamepad);
        e.value = Vec2(*x, *y);
        return std::nullopt;
    }
    return bad;
}

/// FNV-1a, 64 bits: small, and the same on every platform.
class Checksum {
  public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        // Each byte is mixed in before the multiplication, which wraps at 64 bits, so the result
        // depends on the order of the bytes as well as on their values.
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
    }
    // The length goes in after the characters so that neighbouring texts cannot run together: "ab"
    // then "c" would otherwise hash the same as "a" then "bc".
    void add(std::string_view text) {
        add(text.data(), text.size());
        add(static_cast<std::uint64_t>(text.size()));
    }
    // Hashes the value's bytes as they lie in memory, so it suits plain numbers and bools only. A
    // type with pointers or padding would give a different sum from run to run. Floats count by
    // their bits, which makes 0.0 and -0.0 differ.
    template <class T>
    void add(T value) {
        add(&value, sizeof value);
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Adds an object and then everything below it, depth first. The child count goes in before the
// children so that the shape of the tree counts too: an object with two children differs from a
// chain of three holding the same values.
void addObject(Checksum& sum, const platform::SceneObject& object) {
    sum.add(std::string_view(object.name));
    sum.add(object.isSwitchedOn());
    const platform::Vec3 at = object.position();
    sum.add(at.x);
    sum.add(at.y);
    sum.add(object.childCount());
    for (std::size_t i = 0; i < object.childCount(); ++i) addObject(sum, object.child(i));
}

}  // namespace

// The end line has to come last, because parse refuses any text after it. Optional lines are left
// out rather than written empty.
std::string InputLog::text() const {
    std::ostringstream out;
    out << kMagic << ' ' << kVersion << '\n' << "seed " << seed << '\n';
    if (scene) out << "scene " << *scene << '\n';
    out << "frame-seconds " << exact(frameSeconds) << '\n';
    // An empty file leaves nothing after its name, and parse accepts that as no bytes.
    for (const SaveFile& f : startFiles) out << "save " << f.name << ' ' << hex(f.bytes) << '\n';
    for (const InputEvent& e : events) {
        out << e.frame << ' ';
        switch (e.kind) {
            case InputEvent::Kind::Screen:
                out << "screen " << static_cast<int>(e.value.x) << ' ' << static_cast<int>(e.value.y);
                break;
            case InputEvent::Kind::FrameSeconds:
                out << "dt " << exact(e.seconds);
                break;
            case InputEvent::Kind::Pointer:
                out << pointerWord(e.pointer) << ' ' << e.id << ' ' << exact(e.value.x) << ' '
                    << exact(e.value.y);
                break;
            case InputEvent::Kind::Action:
                out << (e.down ? "press " : "release ") << actionName(e.action);
                break;
            case InputEvent::Kind::Stick:
                out << "stick " << sourceWord(e.id) << ' ' << exact(e.value.x) << ' ' << exact(e.value.y);
                break;
        }
        out << '\n';
    }
    if (endState) {
        char buffer[32];
        // Padded with zeros to 16 digits because parse takes an end-state of exactly that length.
        std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(*endState));
        out << "end-state " << buffer << '\n';
    }
    out << "end " << frames << '\n';
    return out.str();
}

bool InputLog::write(const std::filesystem::path& file, std::string& error) const {
    if (!writeWholeFile(file, text(), error)) {
        error = "the input log was not written: " + error;
        return false;
    }
    return true;
}

std::optional<InputLog> InputLog::read(const std::filesystem::path& file, std::string& error) {
    const auto text = readRegularFile(file, kMaxLogBytes, "the input log", error);
    if (!text) return std::nullopt;
    return parse(*text, file.string(), error);
}

// Reads line by line and stops at the first fault. Header lines may come in any order and even
// between events; what is enforced is the first line, the order of the frames, and an end line
// with nothing but blank lines after it.
std::optional<InputLog> InputLog::parse(std::string_view text, const std::string& name, std::string& error) {
    InputLog log;
    int number = 0;
    bool ended = false;
    bool sawSeed = false, sawScene = false, sawLength = false;
    // Captures the line number by reference, so the message names the line being read when it is
    // called. Its empty result lets each check fail with a single return.
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    for (std::size_t at = 0; at < text.size();) {
        // A last line without a newline makes find return npos, which min cuts to the end of the
        // text; `at` then lands past the end and the loop stops.
        const std::size_t stop = std::min(text.find('\n', at), text.size());
        std::string line(text.substr(at, stop - at));
        at = stop + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\0') != std::string::npos) return fail("not an input log (a zero byte)");
        std::istringstream words(line);
        std::string word;
        if (number == 1) {
            std::string version;
            if (!(words >> word) || word != kMagic || !(words >> version)) return fail("not an input log");
            if (version != std::to_string(kVersion))
                return fail("input log version " + version.substr(0, 20) + " is not known");
            continue;
        }
        if (!(words >> word)) continue;
        if (ended) return fail("text after the end line");
        std::string value, extra;
        if (word == "seed") {
            // The range is that of a 32-bit unsigned number, 0 to 4294967295, so the cast below
            // keeps the value whole.
            auto seed = (words >> value) ? parseWhole(value, 0, 0xFFFFFFFFLL) : std::nullopt;
            if (!seed || sawSeed) return fail(sawSeed ? "a second seed line" : "a bad seed");
            sawSeed = true;
            log.seed = static_cast<std::uint32_t>(*seed);
        } else if (word == "scene") {
            if (!(words >> value)) return fail("a scene line without a name");
            if (sawScene) return fail("a second scene line");
            sawScene = true;
            log.scene = value;
        } else if (word == "frame-seconds") {
            auto s = (words >> value) ? parseExact(value) : std::nullopt;
            if (sawLength) return fail("a second frame-seconds line");
            // Zero is refused here, although a single frame's dt may be zero.
            if (!s || !(*s > 0.0) || *s > kMaxFrameSeconds)
                return fail("a bad frame length \"" + value.substr(0, 40) +
                            "\" (frames last more than 0 s and at most " + shortNumber(kMaxFrameSeconds) +
                            " s)");
            sawLength = true;
            log.frameSeconds = *s;
        } else if (word == "save") {
            SaveFile f;
            if (!(words >> f.name)) return fail("a save line without a file name");
            words >> value;  // an empty file has no bytes
            auto bytes = unhex(value);
            if (!bytes || !isPlainRelativePath(f.name)) return fail("a bad save line");
            f.bytes = *bytes;
            log.startFiles.push_back(std::move(f));
        } else if (word == "end-state") {
            // Sixteen hexadecimal digits are exactly 64 bits, so once this test has passed,
            // strtoull can neither overflow nor stop early.
            if (!(words >> value) || value.size() != 16 || log.endState ||
                value.find_first_not_of("0123456789abcdef") != std::string::npos)
                return fail("a bad end-state line");
            log.endState = std::strtoull(value.c_str(), nullptr, 16);
        } else if (word == "end") {
            auto frames = (words >> value) ? parseWhole(value, 0, INT_MAX) : std::nullopt;
            if (!frames) return fail("a bad end line");
            log.frames = static_cast<int>(*frames);
            // Frames count from 0, so with "end 100" the last event may belong to frame 99.
            // Looking at the last event is enough because the frames never go down.
            if (!log.events.empty() && log.events.back().frame >= log.frames)
                return fail("an event after the last frame");
            ended = true;
        } else {
            InputEvent e;
            // The limit is one below INT_MAX so that a frame count one higher than the last
            // event's frame still fits an int.
            auto frame = parseWhole(word, 0, INT_MAX - 1);
            if (!frame) return fail("an unknown line \"" + line.substr(0, 80) + "\"");
            e.frame = static_cast<int>(*frame);
            // Equal frame numbers are fine, as one frame can take several events. A step backwards
            // is not, because feed walks the list once and never returns.
            if (!log.events.empty() && e.frame < log.events.back().frame) return fail("frames out of order");
            std::string kind;
            if (!(words >> kind)) return fail("a bad event \"" + line.substr(0, 80) + "\"");
            // readEvent returns the complaint, so a value here means failure and an empty result
            // means the event is good.
            if (auto why = readEvent(words, kind, e))
                return fail(*why + " in \"" + line.substr(0, 80) + "\"");
            log.events.push_back(e);
        }
        // Every kind of line that gets this far has taken the words it needs, so one check serves
        // them all: "seed 7 8" fails here.
        if (words >> extra) return fail("more on the line than it takes \"" + line.substr(0, 80) + "\"");
    }
    if (number == 0) return fail("empty file");
    if (!ended) return fail("the log has no end line (the run that wrote it did not finish)");
    return log;
}

// Stops at the first event past frame 0, which is enough because events are in frame order. A
// later change of size is not taken for the first.
std::optional<platform::Vec2> InputLog::firstScreen() const {
    for (const InputEvent& e : events) {
        if (e.frame > 0) break;
        if (e.kind == InputEvent::Kind::Screen) return e.value;
    }
    return std::nullopt;
}

// The order and choice of what is added are part of the result. Adding a field or moving a line
// changes the sum, and end states already stored in logs then no longer match.
std::uint64_t endStateChecksum(platform::Engine& engine, const std::filesystem::path& dataFolder) {
    Checksum sum;
    platform::Scene& scene = engine.activeScene();
    sum.add(std::string_view(scene.name()));
    sum.add(engine.time().frameCount);
    sum.add(engine.time().time);
    sum.add(scene.rootCount());
    for (std::size_t i = 0; i < scene.rootCount(); ++i) addObject(sum, scene.root(i));
    for (const SaveFile& f : readSaveFiles(dataFolder)) {
        // The conversion matters: a std::string passed as it is would pick the template add, which
        // hashes the string object itself, pointer included, instead of its characters.
        sum.add(std::string_view(f.name));
        sum.add(std::string_view(f.bytes));
    }
    return sum.value();
}

std::vector<SaveFile> readSaveFiles(const std::filesystem::path& folder) {
    std::vector<SaveFile> files;
    std::error_code error;
    // With an error code given, a folder that cannot be opened yields an iterator already at its
    // end, so the result is an empty list rather than an exception.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        // The game's own marks (the running-game lock, a write probe) are no saves.
        if (!entry.is_regular_file(error) || entry.path().filename().string().starts_with(".")) continue;
        // generic_string puts forward slashes between the parts, the form isPlainRelativePath
        // accepts when the log is read back.
        files.push_back({entry.path().lexically_relative(folder).generic_string(),
                         game::SerializationManager::readFileBytes(entry.path().string())});
    }
    // A folder is listed in no set order. Sorting by name gives equal folders the same save lines
    // and the same checksum.
    std::sort(files.begin(), files.end(),
              [](const SaveFile& a, const SaveFile& b) { return a.name < b.name; });
    return files;
}

// Stops at the first file that fails; those written before it stay in the folder.
bool writeSaveFiles(const std::filesystem::path& folder, const std::vector<SaveFile>& files,
                    std::string& error) {
    for (const SaveFile& f : files) {
        std::error_code ignored;
        // Makes the subfolders a name such as "a/b" needs. Its error can be ignored because
        // opening the file then fails and is reported below.
        std::filesystem::create_directories((folder / f.name).parent_path(), ignored);
        std::ofstream out(folder / f.name, std::ios::binary | std::ios::trunc);
        out << f.bytes;
        if (!out) {
            error = "cannot write \"" + (folder / f.name).string() + "\"";
            return false;
        }
    }
    return true;
}

// Keeps states (screen size, sticks) only when they change, but each pointer and action event as
// it comes. Frames must be captured in rising order, since events are appended as they arrive.
void InputRecorder::capture(int frame, double seconds, const platform::Input& input) {
    auto add = [&](InputEvent e) {
        e.frame = frame;
        log_.events.push_back(e);
    };
    // The remembered size starts at 0 by 0, so the first capture with a real screen writes the
    // screen event that firstScreen looks for.
    if (input.screenWidth() != width_ || input.screenHeight() != height_) {
        width_ = input.screenWidth();
        height_ = input.screenHeight();
        InputEvent e;
        e.kind = InputEvent::Kind::Screen;
        e.value = Vec2(static_cast<float>(width_), static_cast<float>(height_));
        add(e);
    }
    // Compared exactly, so that even the smallest difference gets an event of its own. The log's
    // frameSeconds must be set before the first capture and left alone, as frames without such an
    // event are replayed at that length.
    if (seconds != log_.frameSeconds) {
        InputEvent e;
        e.kind = InputEvent::Kind::FrameSeconds;
        e.seconds = seconds;
        add(e);
    }
    for (int source = 0; source < platform::kJoystickSourceCount; ++source) {
        const Vec2 now = input.joystickSource(static_cast<platform::JoystickSource>(source));
        auto& was = sticks_[static_cast<std::size_t>(source)];
        if (now == was) continue;
        was = now;
        InputEvent e;
        e.kind = InputEvent::Kind::Stick;
        e.id = source;
        e.value = now;
        add(e);
    }
    // Pointers and actions are told apart by the UI in that order too (pointers first).
    for (const PointerEvent& p : input.pointerEvents()) {
        InputEvent e;
        e.kind = InputEvent::Kind::Pointer;
        e.pointer = p.kind;
        e.id = p.id;
        e.value = p.position;
        add(e);
    }
    for (const platform::ActionEvent& a : input.actionEvents()) {
        InputEvent e;
        e.kind = InputEvent::Kind::Action;
        e.action = a.action;
        e.down = a.down;
        add(e);
    }
    // A count, so one more than the last frame's number; this keeps each captured event below it,
    // as parse demands.
    log_.frames = frame + 1;
}

// Starts from the usual length on every call, so a dt event holds for one frame only. With
// frameSeconds at 1/60 and a dt of 0.05 on frame 5, feed returns 0.05 for frame 5 and 1/60 again
// for frame 6.
double InputReplayer::feed(int frame, platform::Input& input) {
    double seconds = log_.frameSeconds;
    // next_ only moves forward, so each event is fed once and frames must be asked for in rising
    // order. If a frame is passed over, its events are still fed at the next call, which keeps
    // buttons and sticks in step.
    for (; next_ < log_.events.size() && log_.events[next_].frame <= frame; ++next_) {
        const InputEvent& e = log_.events[next_];
        switch (e.kind) {
            case InputEvent::Kind::Screen:
                input.setScreenSize(static_cast<int>(e.value.x), static_cast<int>(e.value.y));
                break;
            case InputEvent::Kind::FrameSeconds:
                // A length belonging to a frame that was passed over must not stretch this one.
                if (e.frame == frame) seconds = e.seconds;
                break;
            case InputEvent::Kind::Pointer:
                if (e.pointer == PointerEvent::Kind::Down) input.pointerDown(e.id, e.value);
                if (e.pointer == PointerEvent::Kind::Move) input.pointerMove(e.id, e.value);
                if (e.pointer == PointerEvent::Kind::Up) input.pointerUp(e.id, e.value);
                break;
            case InputEvent::Kind::Action:
                if (e.down)
                    input.actionDown(e.action);
                else
                    input.actionUp(e.action);
                break;
            case InputEvent::Kind::Stick:
                input.setJoystickSource(static_cast<platform::JoystickSource>(e.id), e.value);
                break;
        }
    }
    return seconds;
}

}  // namespace app
