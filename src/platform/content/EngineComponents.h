#pragma once
// The engine's own component types, from every room, for the scene files to name.
#include "platform/core/ComponentTypes.h"

namespace platform {

/// Registers every component type of the engine (physics, rendering, camera, UI, audio).
void registerEngineComponents(ComponentTypes& types);

}  // namespace platform
