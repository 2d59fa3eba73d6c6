/*
 * Sends each line to standard error or to the newest living LogCapture. Captures form a stack
 * through one shared pointer: each remembers the one before it and restores it when destroyed, so
 * they must end in reverse order of creation.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
LogCapture* activeCapture = nullptr;
// Lines may come from worker threads (the save writer): one at a time, never interleaved.
std::mutex writing;

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "error: ";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Info:
            break;
    }
    return "";
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(writing);
    if (activeCapture) {
        // The text is copied, so the caller's view need only last for the call. An outer capture
        // gets no copy of the line.
        activeCapture->lines_.push_back({level, std::string(text)});
        return;
    }
    // The length is passed along because a string_view need not end in a null character.
    std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
}

void Log::info(std::string_view text) {
    write(LogLevel::Info, text);
}
void Log::warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void Log::error(std::string_view text) {
    write(LogLevel::Error, text);
}

LogCapture::LogCapture() : previous_(activeCapture) {
    activeCapture = this;
}
LogCapture::~LogCapture() {
    activeCapture = previous_;
}

int LogCapture::count(LogLevel level, std::string_view text) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const LogLine& line : lines_) n += line.level == level && line.text == text;
    return n;
}

int LogCapture::countContaining(LogLevel level, std::string_view fragment) const {
    int n = 0;
    for (const LogLine& line : lines_)
        n += line.level == level && line.text.find(fragment) != std::string::npos;
    return n;
}

}  // namespace platform
