#include "autoplay/InputLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "save/SerializationManager.h"

namespace app {

using platform::InputAction;
using platform::PointerEvent;
using platform::Vec2;

namespace {

constexpr const char* kMagic = "quorvane-input";
constexpr int kVersion = 1;

/// Exact text of a number: a hexadecimal float reads back to the same bits.
std::string exact(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", value);
    return buffer;
}

std::optional<double> parseExact(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

/// A path inside the data folder: relative, with no "." or ".." parts and no backslashes.
bool isPlainRelativePath(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "." || part == ".." || part.empty()) return false;
    return true;
}

std::string hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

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
    return "down";
}

std::optional<InputAction> actionNamed(const std::string& name) {
    const auto names = platform::enumNames(InputAction::None);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<InputAction>(i);
    return std::nullopt;
}

std::string actionName(InputAction action) {
    return std::string(platform::enumNames(action)[static_cast<std::size_t>(action)]);
}

const char* sourceWord(int source) {
    return source == static_cast<int>(platform::JoystickSource::Keys) ? "keys" : "gamepad";
}

/// Reads one event line after its frame number; false when it is not one.
bool readEvent(std::istringstream& in, const std::string& word, InputEvent& e) {
    std::string a, b, c;
    if (word == "screen") {
        int w = 0, h = 0;
        if (!(in >> w >> h) || w < 1 || h < 1) return false;
        e.kind = InputEvent::Kind::Screen;
        e.value = Vec2(static_cast<float>(w), static_cast<float>(h));
        return true;
    }
    if (word == "dt") {
        if (!(in >> a)) return false;
        auto s = parseExact(a);
        if (!s || !(*s >= 0.0)) return false;
        e.kind = InputEvent::Kind::FrameSeconds;
        e.seconds = *s;
        return true;
    }
    if (word == "down" || word == "move" || word == "up") {
        if (!(in >> e.id >> a >> b)) return false;
        auto x = parseExact(a), y = parseExact(b);
        if (!x || !y) return false;
        e.kind = InputEvent::Kind::Pointer;
        e.pointer = word == "down"   ? PointerEvent::Kind::Down
                    : word == "move" ? PointerEvent::Kind::Move
                                     : PointerEvent::Kind::Up;
        e.value = Vec2(static_cast<float>(*x), static_cast<float>(*y));
        return true;
    }
    if (word == "press" || word == "release") {
        if (!(in >> a)) return false;
        auto action = actionNamed(a);
        if (!action || *action == InputAction::None) return false;
        e.kind = InputEvent::Kind::Action;
        e.action = *action;
        e.down = word == "press";
        return true;
    }
    if (word == "stick") {
        if (!(in >> a >> b >> c) || (a != "keys" && a != "gamepad")) return false;
        auto x = parseExact(b), y = parseExact(c);
        if (!x || !y) return false;
        e.kind = InputEvent::Kind::Stick;
        e.id = a == "keys" ? static_cast<int>(platform::JoystickSource::Keys)
                           : static_cast<int>(platform::JoystickSource::Gamepad);
        e.value = Vec2(static_cast<float>(*x), static_cast<float>(*y));
        return true;
    }
    return false;
}

}  // namespace

bool InputLog::write(const std::filesystem::path& file, std::string& error) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write the input log \"" + file.string() + "\"";
        return false;
    }
    out << kMagic << ' ' << kVersion << '\n' << "seed " << seed << '\n';
    if (scene) out << "scene " << *scene << '\n';
    out << "frame-seconds " << exact(frameSeconds) << '\n';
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
    out << "end " << frames << '\n';
    out.flush();
    if (!out) {
        error = "could not finish writing the input log \"" + file.string() + "\"";
        return false;
    }
    return true;
}

std::optional<InputLog> InputLog::read(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the input log \"" + file.string() + "\"";
        return std::nullopt;
    }
    InputLog log;
    std::string line;
    int number = 0;
    bool ended = false;
    auto fail = [&](const std::string& what) {
        error = file.string() + ":" + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        if (number == 1) {
            int version = 0;
            if (word != kMagic || !(words >> version)) return fail("not an input log");
            if (version != kVersion)
                return fail("input log version " + std::to_string(version) + " is not known");
            continue;
        }
        if (ended) return fail("text after the end line");
        if (word == "seed") {
            long long seed = -1;
            if (!(words >> seed) || seed < 0 || seed > 0xFFFFFFFFLL) return fail("a bad seed");
            log.seed = static_cast<std::uint32_t>(seed);
        } else if (word == "scene") {
            std::string name;
            if (!(words >> name)) return fail("a scene line without a name");
            log.scene = name;
        } else if (word == "frame-seconds") {
            std::string text;
            auto s = (words >> text) ? parseExact(text) : std::nullopt;
            if (!s || !(*s > 0.0)) return fail("a bad frame length");
            log.frameSeconds = *s;
        } else if (word == "save") {
            SaveFile f;
            std::string text;
            if (!(words >> f.name)) return fail("a save line without a file name");
            words >> text;  // an empty file has no bytes
            auto bytes = unhex(text);
            if (!bytes || !isPlainRelativePath(f.name)) return fail("a bad save line");
            f.bytes = *bytes;
            log.startFiles.push_back(std::move(f));
        } else if (word == "end") {
            if (!(words >> log.frames) || log.frames < 0) return fail("a bad end line");
            ended = true;
        } else {
            InputEvent e;
            char* stop = nullptr;
            const long frame = std::strtol(word.c_str(), &stop, 10);
            if (stop != word.c_str() + word.size() || frame < 0)
                return fail("an unknown line \"" + line + "\"");
            e.frame = static_cast<int>(frame);
            if (!log.events.empty() && e.frame < log.events.back().frame) return fail("frames out of order");
            std::string kind;
            if (!(words >> kind) || !readEvent(words, kind, e)) return fail("a bad event \"" + line + "\"");
            log.events.push_back(e);
        }
    }
    if (number == 0) return fail("empty file");
    if (!ended) return fail("the log has no end line (the run that wrote it did not finish)");
    return log;
}

std::vector<SaveFile> readSaveFiles(const std::filesystem::path& folder) {
    std::vector<SaveFile> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        // The game's own marks (the running-game lock, a write probe) are no saves.
        if (!entry.is_regular_file(error) || entry.path().filename().string().starts_with(".")) continue;
        files.push_back({entry.path().lexically_relative(folder).generic_string(),
                         game::SerializationManager::readFileBytes(entry.path().string())});
    }
    std::sort(files.begin(), files.end(),
              [](const SaveFile& a, const SaveFile& b) { return a.name < b.name; });
    return files;
}

bool writeSaveFiles(const std::filesystem::path& folder, const std::vector<SaveFile>& files,
                    std::string& error) {
    for (const SaveFile& f : files) {
        std::error_code ignored;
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

void InputRecorder::capture(int frame, double seconds, const platform::Input& input) {
    auto add = [&](InputEvent e) {
        e.frame = frame;
        log_.events.push_back(e);
    };
    if (input.screenWidth() != width_ || input.screenHeight() != height_) {
        width_ = input.screenWidth();
        height_ = input.screenHeight();
        InputEvent e;
        e.kind = InputEvent::Kind::Screen;
        e.value = Vec2(static_cast<float>(width_), static_cast<float>(height_));
        add(e);
    }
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
    log_.frames = frame + 1;
}

double InputReplayer::feed(int frame, platform::Input& input) {
    double seconds = log_.frameSeconds;
    for (; next_ < log_.events.size() && log_.events[next_].frame <= frame; ++next_) {
        const InputEvent& e = log_.events[next_];
        switch (e.kind) {
            case InputEvent::Kind::Screen:
                input.setScreenSize(static_cast<int>(e.value.x), static_cast<int>(e.value.y));
                break;
            case InputEvent::Kind::FrameSeconds:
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
