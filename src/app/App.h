#pragma once
// The front end: the game in a window with sound and input, or headless on an offscreen surface.
#include <optional>
#include <span>
#include <string>

#include "app/Options.h"
#include "autoplay/FrameTime.h"

namespace app {

/// Window size at start, in window coordinates; also the size of the headless surface in pixels.
constexpr int kStartWidth = 1280;
constexpr int kStartHeight = 720;

/// Runs the game as `options` ask and returns the process's exit code: 0, or 1 when it cannot
/// start (no display, an unknown scene, a bad data folder, bad content) or a file it writes could
/// not be written. Defined by the start file of the build: DesktopStart.cpp or WebStart.cpp.
int runGame(const Options& options);

/// Parses the command line (without the program name), prints help or an error, or runs the game.
/// Exit code 2 for a bad command line.
int runFromCommandLine(std::span<const std::string> args);

/// The game's per-user data folder (where the saves live unless --data-dir says otherwise), or
/// nothing when the system gives none. An empty or relative XDG_DATA_HOME counts as unset, as the
/// XDG rules say, so the folder never lands at the root of the file system.
std::optional<std::string> defaultDataFolder();

}  // namespace app
