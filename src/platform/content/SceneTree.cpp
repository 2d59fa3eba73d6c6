/*
 * Reads content files and the plain values in them: it fetches a file's text within a size limit,
 * parses it as JSON, turns single JSON values into numbers, vectors, colours and layers, finds
 * objects in a definition tree by path, and words the messages. readJsonFile takes its text from
 * readContentFile and scans the nesting before it parses. The value readers signal a misfit
 * through their result, leaving the caller to report it with its own origin, while the file
 * readers and fail throw ContentError. No function here keeps state of its own between calls.
 */
#include "platform/content/SceneTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/core/ContentError.h"
#include "platform/core/Layers.h"

namespace platform::content {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// True when a value or key of the JSON `text` (comments allowed) stands inside more than `most`
/// lists and objects. Scanning the text first refuses a hostile file before any of it is built;
/// text the parser will refuse anyway is scanned as far as it reads.
bool nestsDeeperThan(std::string_view text, int most) {
    // Lists and objects open at this point of the scan. A stray closing bracket takes it below
    // zero and the scan goes on, since the parser refuses such text afterwards.
    int open = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':') continue;
        if (c == ']' || c == '}') {
            --open;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
            const bool line = text[i + 1] == '/';
            const std::size_t end = text.find(line ? "\n" : "*/", i + 2);
            if (end == std::string_view::npos) return false;
            i = end + (line ? 0 : 1);
            continue;
        }
        // Tested before a bracket is counted, so a list is measured by what encloses it. With
        // `most` 2, "[[[1]]]" is too deep at the 1, where three lists are open, but "[[[]]]"
        // passes.
        if (open > most) return true;
        if (c == '[' || c == '{') {
            ++open;
        } else if (c == '"') {
            // Brackets and slashes inside a string must not count. A backslash skips the character
            // after it, so an escaped quote does not end the string.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        }
    }
    return false;
}

}  // namespace

// `at.file` is dereferenced unchecked, so every Origin that reaches a message must carry a file
// name. An empty object path is left out, as for a fault of the whole file.
[[noreturn]] void fail(const Origin& at, std::string_view problem) {
    std::string message = *at.file;
    if (!at.objectPath.empty()) message += ": " + at.objectPath;
    throw ContentError(message + ": " + std::string(problem));
}

[[noreturn]] void fail(const Origin& at, std::string_view label, std::string_view problem) {
    fail(at, std::string(label) + ": " + std::string(problem));
}

std::string shown(const Json& value) {
    std::string text = value.dump();
    // 37 characters and the three dots keep the cut text at the limit of 40.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

std::string expected(std::string_view what, const Json& got) {
    return "expected " + std::string(what) + ", got " + shown(got);
}

std::string inQuotes(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

std::string rangeText(double min, double max) {
    char text[64];
    // %g keeps six significant digits: 100000 prints as written, 1000000 as 1e+06. Two such
    // numbers fit the buffer with room to spare.
    std::snprintf(text, sizeof text, "(%g..%g)", min, max);
    return text;
}

std::string joinPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

bool contentFileExists(const std::filesystem::path& path) {
    std::error_code error;
    // Looks at the entry itself without following a link, so a link whose target is gone still
    // counts as present and the later open reports it. The error code overload keeps a failed look
    // from throwing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string readContentFile(const std::filesystem::path& path, const std::string& shownName) {
    // Opened without waiting (a pipe or a device would block the open or the reads for ever) and
    // looked at before anything is read: only a plain file of a sensible size is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) throw ContentError(shownName + ": no such file");
        throw ContentError(shownName + ": cannot be opened (" + std::strerror(error) + ")");
    }
    // Closes the descriptor on every way out, the throws below included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw ContentError(shownName + ": cannot be read (" + std::strerror(errno) + ")");
    if (S_ISDIR(info.st_mode)) throw ContentError(shownName + ": is a folder, not a file");
    if (!S_ISREG(info.st_mode))
        throw ContentError(shownName + ": is a pipe, a device or a socket, not a plain file");
    const auto tooLarge = [&] {
        return ContentError(shownName + ": is larger than a content file may be (" +
                            std::to_string(kMaxContentFileBytes / (1024 * 1024)) + " MB)");
    };
    if (info.st_size > static_cast<off_t>(kMaxContentFileBytes)) throw tooLarge();
    // The reported size is only a first guess at the length; `got` counts the bytes really read,
    // and the final resize trims the rest.
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    // Reads until the end, also when the file grew since it was looked at, but never past the limit.
    for (;;) {
        // A full buffer does not prove the end, only a read of 0 does, so it grows and reads
        // again: 10000 bytes fill the first buffer, which becomes 20000 before the 0 arrives. An
        // empty file gets 4096. Growth stops one byte past the limit, and filling that byte is
        // what shows the file is too large.
        if (got == text.size()) {
            if (text.size() > kMaxContentFileBytes) throw tooLarge();
            text.resize(std::min(kMaxContentFileBytes + 1, std::max<std::size_t>(text.size() * 2, 4096)));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        // A signal interrupted the read before it delivered anything, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ContentError(shownName + ": cannot be read (" + std::strerror(errno) + ")");
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > kMaxContentFileBytes) throw tooLarge();
    text.resize(got);
    return text;
}

Json readJsonFile(const std::filesystem::path& path, const std::string& shownName) {
    const std::string text = readContentFile(path, shownName);
    // The parser itself keeps no stack, but everything after it walks the tree recursively.
    if (nestsDeeperThan(text, kMaxJsonDepth))
        throw ContentError(shownName + ": values nest deeper than " + std::to_string(kMaxJsonDepth) +
                           " levels");
    try {
        return Json::parse(text, nullptr, true, true);
    } catch (const Json::exception& e) {
        // Both bad syntax and numbers too large for a double ("1e999") land here.
        std::string what = e.what();
        // Drops the library's leading "[json.exception...] " tag, so that the message starts with
        // the problem itself.
        if (auto end = what.find("] "); end != std::string::npos) what = what.substr(end + 2);
        throw ContentError(shownName + ": bad JSON: " + what);
    }
}

std::size_t characterCount(std::string_view text) {
    // Every byte but the continuation bytes (10xxxxxx) starts a character.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string textTooLong(std::string_view text) {
    // A character takes at least one byte, so a text this short in bytes needs no count. 1500
    // characters of two bytes each are 3000 bytes, get counted, and still pass.
    if (text.size() <= kMaxTextLength) return {};
    const std::size_t count = characterCount(text);
    if (count <= kMaxTextLength) return {};
    return "a text of " + std::to_string(count) + " characters; at most " + std::to_string(kMaxTextLength);
}

std::optional<float> number(const Json& j) {
    if (!j.is_number()) return std::nullopt;
    const float value = j.get<float>();
    // The test follows the narrowing to float: 1e39 is finite as a double but infinite as a float,
    // and is refused.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<long long> wholeNumber(const Json& j) {
    if (j.is_number_unsigned()) {
        auto v = j.get<unsigned long long>();
        // Unsigned values reach twice as far as long long; the upper half would turn negative in
        // the cast.
        if (v > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(v);
    }
    if (j.is_number_integer()) return j.get<long long>();
    if (j.is_number_float()) {
        double v = j.get<double>();
        // Below 9e15, which is under 2^53, a double holds each whole number exactly. The bound
        // also refuses infinity, which equals its own floor, and NaN fails the first comparison.
        if (std::floor(v) == v && std::abs(v) < 9e15) return static_cast<long long>(v);
    }
    return std::nullopt;
}

// `out` needs room for `maxSize` floats. Entries past the list's end keep what the caller put
// there, and a bad entry leaves the earlier ones already written.
bool readVector(const Json& j, std::size_t minSize, std::size_t maxSize, float* out) {
    if (!j.is_array() || j.size() < minSize || j.size() > maxSize) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
        auto v = number(j[i]);
        if (!v) return false;
        out[i] = *v;
    }
    return true;
}

const ObjectDef* findNamed(const std::vector<ObjectDef>& objects, std::string_view name, std::string* twice) {
    const ObjectDef* found = nullptr;
    for (const ObjectDef& object : objects)
        if (object.name == name) {
            if (found) {
                // Written only on a duplicate, never cleared: the caller passes it in empty, since
                // missingObject tells its two messages apart by that.
                if (twice) *twice = name;
                return nullptr;
            }
            found = &object;
        }
    return found;
}

const ObjectDef* findObjectDef(const ObjectDef& root, std::string_view path, std::string* twice) {
    const ObjectDef* at = &root;
    if (path == ".") path = {};
    // Takes one name per turn: "A/B" looks for A among the root's children, then for B among A's.
    // The walk stops at the first name that is missing or doubled. A trailing slash changes
    // nothing, as the rest is then empty.
    while (at && !path.empty()) {
        auto slash = path.find('/');
        at = findNamed(at->children, path.substr(0, slash), twice);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

std::string missingObject(std::string_view path, const std::string& twice) {
    if (twice.empty()) return "no object at " + inQuotes(path);
    return "no single object at " + inQuotes(path) + ": two objects on the way are named " + inQuotes(twice) +
           "; name them apart";
}

std::optional<Color> readColor(const Json& j) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
        float parts[4] = {1, 1, 1, 1};
        // Both allowed lengths are odd, so behind the '#' the digits always come in pairs.
        // "#FF8000" gives 255, 128 and 0, so 1, about 0.502 and 0, and alpha keeps its preset 1.
        for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            parts[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color{parts[0], parts[1], parts[2], parts[3]};
    }
    float parts[4] = {1, 1, 1, 1};
    if (!readVector(j, 3, 4, parts)) return std::nullopt;
    for (float p : parts)
        if (p < 0.0f || p > 1.0f) return std::nullopt;
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<int> readLayer(const Json& j, std::string& problem) {
    if (j.is_string()) {
        const auto& name = j.get_ref<const std::string&>();
        if (auto layer = Layers::find(name)) return layer;
        problem = "no layer named " + inQuotes(name) + " (layers are named in scenes.json)";
        return std::nullopt;
    }
    // The range is tested on the long long, before the cast to int could cut a huge number down to
    // a valid layer.
    if (auto n = wholeNumber(j); n && *n >= 0 && *n < kLayerCount) return static_cast<int>(*n);
    problem = expected("a layer name or a number 0..31", j);
    return std::nullopt;
}

}  // namespace platform::content
