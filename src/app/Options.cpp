/*
 * Turns the words of the command line into an Options, or into one message saying what is wrong. A
 * Parser walks the arguments once: option() recognises a name, value() takes the argument after it
 * and moves the shared index on, and the helpers below check and store what they got. The first
 * failure is the one kept, and it ends the walk. Rules between options are checked only after the
 * walk, so the order on the command line does not matter to them. The help text is written out by
 * hand beside the parser and has to be kept in step with it.
 */
#include "app/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <set>
#include <string_view>
#include <vector>

#include "platform/core/AppInfo.h"

namespace app {

namespace {

/// A whole decimal number in [min, max], nothing else around it.
template <class T>
std::optional<T> parseNumber(std::string_view text, T min, T max) {
    // from_chars does take a minus sign, so "-5" gets through the parsing and is refused by the
    // range check wherever min is 0 or more.
    if (text.empty() || text.front() == '+') return std::nullopt;
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // The error covers text without digits and numbers too big for long long; the stop position
    // catches leftovers, as in "12x", where parsing halts at the x.
    if (error != std::errc() || stop != end) return std::nullopt;
    // Compared as long long, before the cast: 4294967296 cast to a 32-bit seed first would wrap to
    // 0 and pass.
    if (value < static_cast<long long>(min) || value > static_cast<long long>(max)) return std::nullopt;
    return static_cast<T>(value);
}

// Ignores case, so "SHOT.PNG" passes, while a bare ".png" has four characters and is refused.
bool endsWithPng(std::string_view path) {
    if (path.size() < 5) return false;  // a name before the extension
    std::string ext(path.substr(path.size() - 4));
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold in non-ASCII names.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png";
}

// Good for one run(): the index, the options, the error and the names met all build up as it goes.
// It only views the arguments, so they must outlive it.
class Parser {
  public:
    explicit Parser(std::span<const std::string> args) : args_(args) {}

    ParsedOptions run() {
        // value() may move index_ on inside the call. With "--seed 7 --report", option() starts at
        // 0, value() leaves the index at 1, and the loop's step reaches --report at 2.
        for (index_ = 0; index_ < args_.size() && error_.empty(); ++index_) option(args_[index_]);
        if (error_.empty() && options_.replay) {
            // A replay brings its own seed, first scene, input and length.
            if (options_.record)
                fail("--replay and --record cannot be used together");
            else if (options_.autopilot)
                fail("--replay plays the input back: it cannot take --autopilot");
            else if (options_.seed || options_.scene || options_.frames)
                fail("--replay takes its seed, scene and frames from the input log");
            else if (options_.width)
                fail("--replay draws at the screen size of the input log: it cannot take --size");
        }
        // A failure drops the options altogether, so the caller gets either options or a message
        // and the half-filled options of a failed run never get out.
        if (!error_.empty()) return {std::nullopt, error_};
        return {options_, {}};
    }

  private:
    // Handles one argument in option position; values never come here because value() has already
    // stepped over them. A fail() in a branch does not leave it, so a bad value may still be
    // stored, which is harmless as run() then returns only the message.
    void option(const std::string& name) {
        // Only --tap adds up; any other option given twice would silently lose one of the two.
        const bool once = name.starts_with("-") && name != "--tap" && name != "--help" && name != "-h";
        // insert() reports false when the name was already in the set.
        if (once && !given_.insert(name).second) return fail(name + " is given twice (try --help)");
        if (name == "--help" || name == "-h") {
            options_.help = true;
        } else if (name == "--headless") {
            options_.headless = true;
        } else if (name == "--scene") {
            if (auto v = value(name)) {
                if (v->empty()) fail("--scene needs a scene name");
                options_.scene = *v;
            }
        } else if (name == "--frames") {
            if (auto v = value(name)) {
                // An empty result doubles as the sign of failure: a refused number leaves the
                // field unset, and the next line turns that into the message.
                options_.frames = parseNumber<int>(*v, 1, std::numeric_limits<int>::max());
                if (!options_.frames)
                    fail("--frames needs a whole number from 1 to " +
                         std::to_string(std::numeric_limits<int>::max()) + ", not \"" + *v + "\"");
            }
        } else if (name == "--seed") {
            if (auto v = value(name)) {
                options_.seed = parseNumber<std::uint32_t>(*v, 0, std::numeric_limits<std::uint32_t>::max());
                if (!options_.seed)
                    fail("--seed needs a whole number from 0 to 4294967295, not \"" + *v + "\"");
            }
        } else if (name == "--screenshot") {
            if (auto v = value(name)) {
                if (!endsWithPng(*v))
                    fail("--screenshot needs a file name ending in .png, not \"" + *v + "\"");
                options_.screenshot = *v;
            }
        } else if (name == "--data-dir") {
            if (auto v = value(name)) {
                if (v->empty()) fail("--data-dir needs a folder");
                options_.dataDir = *v;
            }
        } else if (name == "--size") {
            if (auto v = value(name)) size(*v);
        } else if (name == "--safe-area") {
            if (auto v = value(name)) safeArea(*v);
        } else if (name == "--tap") {
            if (auto v = value(name)) tap(*v);
        } else if (name == "--autopilot" || name == "--autopilot=expert" || name == "--autopilot=human") {
            options_.autopilot = true;
            // Plain --autopilot and =expert both leave this false.
            options_.humanPilot = name == "--autopilot=human";
        } else if (name.starts_with("--autopilot=")) {
            // Has to come after the exact names above, or it would refuse the valid ones too. The
            // prefix is 12 characters long, so "--autopilot=fast" is reported as "fast".
            fail("--autopilot= takes expert or human, not \"" + name.substr(12) + "\"");
        } else if (name == "--record") {
            if (auto v = value(name)) {
                if (v->empty()) fail("--record needs a file name");
                options_.record = *v;
            }
        } else if (name == "--replay") {
            if (auto v = value(name)) {
                if (v->empty()) fail("--replay needs a file name");
                options_.replay = *v;
            }
        } else if (name == "--report") {
            options_.report = true;
        } else if (name.starts_with("-")) {
            fail("unknown option \"" + name + "\" (try --help)");
        } else {
            fail("unexpected argument \"" + name + "\" (try --help)");
        }
    }

    /// "WxH", each 16 to 8192 pixels.
    void size(const std::string& v) {
        // Splits at the first small x: "1280x720" gives "1280" and "720". Without an x both
        // numbers stay empty, and "1280x720x2" fails because "720x2" is not a whole number.
        const std::size_t x = v.find('x');
        std::optional<int> w, h;
        if (x != std::string::npos) {
            w = parseNumber<int>(std::string_view(v).substr(0, x), 16, 8192);
            h = parseNumber<int>(std::string_view(v).substr(x + 1), 16, 8192);
        }
        if (!w || !h) return fail("--size needs WIDTHxHEIGHT in pixels (16 to 8192), not \"" + v + "\"");
        // Both are set together or not at all, which is why the replay check in run() looks at the
        // width alone.
        options_.width = w;
        options_.height = h;
    }

    /// "L,T,R,B": four whole numbers of pixels, 0 to 8192 each.
    void safeArea(const std::string& v) {
        std::vector<std::optional<int>> parts;
        // "0,40,0,20" is cut at starts 0, 2, 5 and 7. For the last part comma is npos, so the
        // length is huge and substr stops at the end of the text. A trailing comma adds an empty
        // part, which parseNumber refuses.
        for (std::size_t start = 0;;) {
            const std::size_t comma = v.find(',', start);
            parts.push_back(parseNumber<int>(std::string_view(v).substr(start, comma - start), 0, 8192));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        // Each part is known to hold a number, and there are exactly four, before they are read
        // below.
        if (parts.size() != 4 || std::any_of(parts.begin(), parts.end(), [](const auto& p) { return !p; }))
            return fail("--safe-area needs LEFT,TOP,RIGHT,BOTTOM in pixels (0 to 8192), not \"" + v + "\"");
        options_.safeArea = Options::SafeArea{static_cast<float>(*parts[0]), static_cast<float>(*parts[1]),
                                              static_cast<float>(*parts[2]), static_cast<float>(*parts[3])};
    }

    /// "X,Y@FRAME": pixels from the top left, a frame from 1.
    void tap(const std::string& v) {
        const std::size_t comma = v.find(','), at = v.find('@');
        std::optional<int> x, y, frame;
        // The comma has to come before the @, or the length at - comma - 1 would wrap around. In
        // "640,360@90" they stand at 3 and 7, so y is the 3 characters from 4 on.
        if (comma != std::string::npos && at != std::string::npos && comma < at) {
            const std::string_view text(v);
            x = parseNumber<int>(text.substr(0, comma), 0, 8192);
            y = parseNumber<int>(text.substr(comma + 1, at - comma - 1), 0, 8192);
            frame = parseNumber<int>(text.substr(at + 1), 1, std::numeric_limits<int>::max());
        }
        if (!x || !y || !frame)
            return fail("--tap needs X,Y@FRAME (pixels, frame from 1), not \"" + v + "\"");
        // Taps stay in the order given, not sorted by frame.
        options_.taps.push_back({*frame, static_cast<float>(*x), static_cast<float>(*y)});
    }

    /// The argument after option `name`, consumed; a message when there is none.
    std::optional<std::string> value(const std::string& name) {
        // Whatever follows is taken as the value, even with a leading dash: "--seed -5" is
        // reported as a bad seed, not as an unknown option.
        if (index_ + 1 >= args_.size()) {
            fail(name + " needs a value (try --help)");
            return std::nullopt;
        }
        return args_[++index_];
    }

    // Keeps the first message, so a later failure cannot hide the cause.
    void fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
    }

    std::span<const std::string> args_;
    // Position of the argument being read, shared by run() and value().
    std::size_t index_ = 0;
    Options options_;
    std::string error_;
    std::set<std::string> given_;  // the options met so far
};

}  // namespace

ParsedOptions parseOptions(std::span<const std::string> args) {
    return Parser(args).run();
}

// Only the version is filled in. The ranges, the default size and the 60 headless frames are plain
// text here, so a change to the parser's limits or to kDefaultHeadlessFrames needs the same change
// in this text.
std::string usageText() {
    std::string text =
        "quorvane " + std::string(platform::AppInfo::version()) + R"(: a 2D top-down space shooter

usage: quorvane [options]
       quorvane COMMAND [arguments]

options:
  --headless          run without a window or audio device (60 frames unless --frames says)
  --scene NAME        start on scene NAME instead of the title screen
  --frames N          run N frames of 1/60 s each, then exit
  --seed N            seed the random source with N (0 to 4294967295) for a repeatable run
  --screenshot FILE   write the last frame drawn to FILE (PNG), also when headless
  --data-dir DIR      keep saves and settings in DIR instead of the per-user data folder
  --size WxH          open the window (or headless surface) at W x H pixels instead of 1280 x 720
  --safe-area L,T,R,B keep the UI out of strips L, T, R and B pixels wide along the left, top,
                      right and bottom edges, as a phone's notch and home bar ask
  --tap X,Y@FRAME     tap at pixel X,Y (from the top left) just before frame FRAME; repeatable
                      (every other option may be given once)
  --autopilot[=expert|human]
                      let the autopilot play, through the same input a player has; the run
                      ends five seconds into the End scene (with --frames, after N frames);
                      =human gives it a person's reaction time, hands and aim
  --record FILE       write the seed, the save files at the start and every input event to FILE
  --replay FILE       play a recorded run back exactly, at the screen size it had (into DIR of
                      --data-dir, which must be empty, or a new temporary folder); it fails when
                      the run does not end as it did when recorded
  --report            stop a level run once the level is won or lost and print its result (JSON)
  --help              print this help and exit

commands:
  save ...            inspect and edit save files (quorvane save --help)
  check-content       check every scene and template in content/
  balance ...         play the levels with the autopilot over many seeds and print the tables
                      (quorvane balance --help)

keys: arrows or WASD steer, Space fires, Shift dashes, Escape pauses or goes back, Enter confirms,
F11 or Alt+Enter toggles fullscreen. Gamepads: left stick, A fires, B dashes, Start pauses. WASD,
Space, Shift, P (pause), A and B can be changed in the settings (CONTROLS, KEYS AND BUTTONS).
)";
    return text;
}

}  // namespace app
