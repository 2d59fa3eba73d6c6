#pragma once
// The last stage of the mix: a look-ahead peak limiter over the sound device's 16-bit stream, so
// that no mix of sounds ever reaches full scale. The mixer adds its channels at a lowered volume
// (AudioDevice::kMixHeadroom), which leaves the sum room before it clips; the limiter brings the
// level back up by its gain and holds every sample under its ceiling. It looks a few milliseconds
// ahead, so the gain is already down when a peak arrives, and lets it back up slowly afterwards.
// Pure computation, no SDL: the device's audio thread runs it on each buffer it plays.
#include <cstdint>
#include <span>
#include <vector>

namespace app {

class Limiter {
  public:
    struct Settings {
        int sampleRate = 44100;  ///< frames per second
        int channels = 2;        ///< interleaved samples per frame; every channel gets the same gain
        float gain = 1.0f;       ///< applied to the stream before it is limited
        float ceiling = 0.84f;   ///< the most any output sample reaches, as a fraction of full scale
        float lookAheadSeconds = 0.002f;
        float releaseSeconds = 0.2f;  ///< about how long the gain takes to come back after a peak
    };

    explicit Limiter(const Settings& settings);

    /// Limits `samples` (interleaved, whole frames) in place. The output runs the look-ahead
    /// behind the input; a stream cut into buffers of any length gives the same output as one
    /// buffer. Allocates nothing.
    void process(std::span<std::int16_t> samples);

    /// Frames the output runs behind the input.
    int delayFrames() const { return lookAhead_; }

  private:
    Settings settings_;
    int lookAhead_;
    float attack_;   // share of the way to a lower gain closed per frame
    float release_;  // share of the way back up closed per frame
    float gain_ = 1.0f;
    // The last lookAhead_ + 1 frames, scaled, and the gain each needs to stay under the ceiling:
    // rings whose slot `next_` takes the newest frame while the one after it leaves.
    std::vector<float> delayed_;
    std::vector<float> needed_;
    std::size_t next_ = 0;
};

}  // namespace app
