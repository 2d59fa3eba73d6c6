/*
 * Registers a scene whose builder, run with the scene, creates a single object, "Demo".
 */
#include "app/DemoScene.h"

#include "platform/Scene.h"

namespace app {

namespace {
void buildDemo(platform::Scene& scene) { scene.createObject("Demo"); }
}  // namespace

void addDemoScene(platform::SceneList& scenes) { scenes.add(kDemoSceneName, buildDemo); }

}  // namespace app
