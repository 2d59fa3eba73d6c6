#pragma once
// Requests for the player's hands to feel something (a phone's vibration, a gamepad's rumble),
// made by the game and played by the front end with what the device has. The requests of one
// frame merge into a single pulse, the strongest and longest of them; nothing is allocated.
#include <optional>

namespace platform {

struct HapticPulse {
    float strength = 1.0f;  ///< 0 to 1
    float seconds = 0.1f;   ///< real seconds
};

class Haptics {
  public:
    /// Asks for `pulse` (strength clamped to 0..1, seconds to 0..2); a pulse of no strength or no
    /// length asks for nothing.
    void request(HapticPulse pulse);
    /// The pulse asked for since the last take, if any; the front end takes it once a frame.
    std::optional<HapticPulse> take();

  private:
    std::optional<HapticPulse> pending_;
};

}  // namespace platform
