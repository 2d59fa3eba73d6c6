#pragma once
// The audio model: clips, sources and the master volume. The front end plays it for real.

namespace platform {

class AudioMixer {
public:
    /// Advances playing sources by real (unscaled) seconds.
    void advance(float unscaledSeconds);
};

}  // namespace platform
