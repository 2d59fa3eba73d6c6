#pragma once
// The engine's own component types, from every room, for the scene files to name.
#include "platform/core/ComponentTypes.h"

namespace platform {

/// Registers every component type of the engine (physics, rendering, camera, UI, audio), the list of
/// shape names and the text fields that name shapes and clips.
void registerEngineComponents(ComponentTypes& types);

}  // namespace platform
