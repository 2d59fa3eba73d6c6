/*
 * Delays the stream by a short ring of frames and turns it down before a peak leaves the ring.
 * Each incoming frame records the gain it needs, the running gain moves towards the lowest one
 * recorded, and the oldest frame goes out at that gain or its own, whichever is lower. The ring
 * and the gain persist between calls, so buffers must arrive in stream order.
 */
#include "app/sound/Limiter.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {
constexpr float kFullScale = 32768.0f;
}

Limiter::Limiter(const Settings& settings)
    : settings_(settings),
      lookAhead_(
          std::max(0, static_cast<int>(std::lround(settings.lookAheadSeconds * settings.sampleRate)))) {
    settings_.channels = std::max(settings_.channels, 1);
    settings_.ceiling = std::clamp(settings_.ceiling, 0.01f, 1.0f);
    // One slot more than the delay: 0.002 s at 44100 is 88 frames, so 89 slots.
    const auto slots = static_cast<std::size_t>(lookAhead_ + 1);
    delayed_.assign(slots * static_cast<std::size_t>(settings_.channels), 0.0f);
    needed_.assign(slots, 1.0f);
    // The gain closes 95 % of the way down within the look-ahead; the rest is taken at the peak
    // itself, so that nothing passes the ceiling however sudden the peak.
    attack_ = 1.0f - std::exp(-3.0f / static_cast<float>(std::max(lookAhead_, 1)));
    release_ =
        1.0f -
        std::exp(-1.0f / std::max(settings_.releaseSeconds * static_cast<float>(settings_.sampleRate), 1.0f));
}

void Limiter::process(std::span<std::int16_t> samples) {
    const auto channels = static_cast<std::size_t>(settings_.channels);
    const std::size_t slots = needed_.size();
    const float scale = settings_.gain / kFullScale;
    for (std::size_t frame = 0; frame + channels <= samples.size(); frame += channels) {
        const std::size_t in = next_;
        float peak = 0.0f;
        for (std::size_t c = 0; c < channels; ++c) {
            const float x = static_cast<float>(samples[frame + c]) * scale;
            delayed_[in * channels + c] = x;
            peak = std::max(peak, std::abs(x));
        }
        // A peak of 1.0 under a ceiling of 0.84 needs a gain of 0.84.
        needed_[in] = peak > settings_.ceiling ? settings_.ceiling / peak : 1.0f;
        const float lowest = *std::min_element(needed_.begin(), needed_.end());
        gain_ += (lowest - gain_) * (lowest < gain_ ? attack_ : release_);

        // The slot after the newest holds the oldest frame; with no look-ahead it is the same
        // slot.
        const std::size_t out = (in + 1) % slots;
        const float g = std::min(gain_, needed_[out]);
        for (std::size_t c = 0; c < channels; ++c) {
            // Positive full scale would be 32768, one more than 16 bits hold.
            const float y =
                std::clamp(delayed_[out * channels + c] * g * kFullScale, -kFullScale, kFullScale - 1.0f);
            samples[frame + c] = static_cast<std::int16_t>(std::lround(y));
        }
        next_ = out;
    }
}

}  // namespace app
