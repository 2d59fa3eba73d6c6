#pragma once
// How long one frame may be: what live play hands the engine, and so what a replay may ask for.
#include <algorithm>

namespace app {

/// Longest real time one frame may hand the engine, in seconds: after a stall (a minimised window,
/// a phone back from the background, a debugger) the game resumes instead of leaping ahead.
constexpr double kMaxFrameSeconds = 0.1;

/// Length of each frame of a headless run or a run with --frames, in seconds.
constexpr double kFixedFrameSeconds = 1.0 / 60.0;

/// `elapsed` real seconds, cut to kMaxFrameSeconds and never negative (a clock that stepped back,
/// or no number at all, gives 0).
constexpr double clampFrameSeconds(double elapsed) {
    return elapsed >= 0.0 ? std::min(elapsed, kMaxFrameSeconds) : 0.0;
}

/// True for a frame length that live play could have handed the engine: 0 to kMaxFrameSeconds.
constexpr bool isLiveFrameLength(double seconds) {
    return seconds >= 0.0 && seconds <= kMaxFrameSeconds;
}

}  // namespace app
