#pragma once
// What the player feels in their hands: a short pulse when the ship is hit, dashes or is lost,
// played by the front end as a phone's vibration or a gamepad's rumble, while the player has
// vibration on in the controls settings.
namespace platform {
class Engine;
}

namespace game {

enum class Buzz { Hit, Dash, Death };

/// Asks for the pulse of `kind`, unless the player has vibration off.
void vibrate(platform::Engine& engine, Buzz kind);

}  // namespace game
