#pragma once
// The drawing demo: one scene (content/demo/scenes/Demo.json) that shows every kind of thing the
// front end draws, so that a headless screenshot or a look at the window checks the whole drawing
// path at once: shapes, particles, a trail, panels, text, the joystick and buttons.
#include <filesystem>

#include "platform/core/Math.h"
#include "platform/core/SceneList.h"
#include "platform/core/SceneObject.h"

namespace platform {
class ComponentTypes;
}

namespace app {

/// Name of the demo scene in the scene list.
constexpr const char* kDemoSceneName = "Demo";

/// Moves its object round a circle, nose first, so that the demo's trail and exhaust have motion.
class Orbit : public platform::Component {
  public:
    QUORVANE_COMPONENT(Orbit)

    platform::Vec2 center{0.0f};
    float radius = 3.0f;             ///< world units
    float degreesPerSecond = 45.0f;  ///< counter-clockwise positive

    void fields(platform::FieldVisitor& f) override;
    void onSceneStart() override;
    void onFrame(float dt) override;

  private:
    void place();
    float angle_ = 0.0f;  // degrees round the circle
};

/// Registers the demo's own component types (Orbit).
void registerDemoComponents(platform::ComponentTypes& types);

/// Adds the demo scene, read from `contentRoot`/demo/scenes/Demo.json, to the end of `scenes`.
void addDemoScene(platform::SceneList& scenes, const std::filesystem::path& contentRoot);

}  // namespace app
