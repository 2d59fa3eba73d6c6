/*
 * Folds vibration requests into one pending pulse, which take() hands over and empties.
 */
#include "platform/core/Haptics.h"

#include <algorithm>
#include <cmath>

namespace platform {

void Haptics::request(HapticPulse pulse) {
    // A NaN would pass through both the clamps and the `<= 0` test below.
    if (!std::isfinite(pulse.strength) || !std::isfinite(pulse.seconds)) return;
    pulse.strength = std::clamp(pulse.strength, 0.0f, 1.0f);
    pulse.seconds = std::clamp(pulse.seconds, 0.0f, 2.0f);
    if (pulse.strength <= 0.0f || pulse.seconds <= 0.0f) return;
    if (!pending_) {
        pending_ = pulse;
        return;
    }
    // Strength and length merge separately: 0.9 for 0.1 s and 0.2 for 1 s give 0.9 for 1 s.
    pending_->strength = std::max(pending_->strength, pulse.strength);
    pending_->seconds = std::max(pending_->seconds, pulse.seconds);
}

std::optional<HapticPulse> Haptics::take() {
    std::optional<HapticPulse> pulse = pending_;
    pending_.reset();
    return pulse;
}

}  // namespace platform
