#pragma once
// The engine's log: error, warning and plain lines. Lines go to standard error, or to a capture
// while one is installed (tests read what the game reported).
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);
}  // namespace Log

/// While alive, every log line is recorded here instead of printed. Captures nest; the newest wins.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    /// Number of lines at `level` whose text equals `text` exactly.
    int count(LogLevel level, std::string_view text) const;
    /// Number of lines at `level` whose text contains `fragment`.
    int countContaining(LogLevel level, std::string_view fragment) const;
    void clear() { lines_.clear(); }

  private:
    friend void Log::write(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
    LogCapture* previous_;
};

}  // namespace platform
