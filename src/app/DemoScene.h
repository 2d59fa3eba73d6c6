#pragma once
// The drawing demo: one scene that shows every kind of thing the front end draws, so that a
// headless screenshot (or a look at the window) checks the whole drawing path at once.
#include "platform/SceneList.h"

namespace app {

/// Name of the demo scene in the scene list.
constexpr const char* kDemoSceneName = "Demo";

/// Adds the demo scene, built in code, to the end of `scenes`.
void addDemoScene(platform::SceneList& scenes);

}  // namespace app
