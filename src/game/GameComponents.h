#pragma once
// Every component type of the game, for the scene files.
#include "platform/core/ComponentTypes.h"

namespace game {

/// Registers every game component type (the engine's are registered separately), the tags and
/// sound names the game's code uses, and the text fields that name them or a shape.
void registerGameComponents(platform::ComponentTypes& types);

}  // namespace game
