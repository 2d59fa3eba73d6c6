#pragma once
// Every component type of the game, for the scene files.
#include "platform/core/ComponentTypes.h"

namespace game {

/// Registers every game component type (the engine's are registered separately).
void registerGameComponents(platform::ComponentTypes& types);

}  // namespace game
