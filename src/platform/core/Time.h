#pragma once
// The engine's clock: frame and step lengths, scaled and real time, the time scale.
#include <cstdint>

namespace platform {

struct Time {
    float frameSeconds = 0.0f;      ///< scaled seconds of this frame
    float realFrameSeconds = 0.0f;  ///< real seconds of this frame
    float stepSeconds = 0.02f;      ///< length of one physics step, in seconds
    float timeScale = 1.0f;         ///< 0 stops physics, waits and tweens
    double time = 0.0;              ///< scaled seconds since the engine started
    double realTime = 0.0;
    std::uint64_t frameCount = 0;
    std::uint64_t physicsStepCount = 0;
    int maxStepsPerFrame = 8;  ///< physics steps beyond this in one frame are dropped
    /// How far this frame is past the last physics step, in steps (0..1): drawing shows moving
    /// objects that far from their last step's start to its end.
    float stepFraction = 0.0f;
};

}  // namespace platform
