/*
 * Drives an object round a circle by advancing an angle each frame and deriving position and
 * rotation from it, and adds the file-backed demo scene to a scene list.
 */
#include "autoplay/DemoScene.h"

#include <cmath>
#include <memory>

#include "platform/content/SceneFile.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/SceneObject.h"

namespace app {

void Orbit::fields(platform::FieldVisitor& f) {
    f("center", center)("radius", radius)("degreesPerSecond", degreesPerSecond);
}

void Orbit::onSceneStart() {
    place();
}

void Orbit::onFrame(float dt) {
    // The remainder keeps the angle small, so a long run loses no float precision.
    angle_ = std::fmod(angle_ + degreesPerSecond * dt, 360.0f);
    place();
}

void Orbit::place() {
    const float radians = glm::radians(angle_);
    const platform::Vec2 offset = radius * platform::Vec2(std::cos(radians), std::sin(radians));
    object().setPosition(platform::Vec3(center + offset, object().position().z));
    // The nose (the object's up) points along the way round.
    const float heading = angle_ + (degreesPerSecond >= 0.0f ? 0.0f : 180.0f);
    // At angle 0 the object sits right of the center and counter-clockwise motion points up, so
    // the heading equals the angle without an offset.
    object().setRotation(platform::angleAxis(heading, platform::Vec3(0.0f, 0.0f, 1.0f)));
}

void registerDemoComponents(platform::ComponentTypes& types) {
    types.add<Orbit>();
}

void addDemoScene(platform::SceneList& scenes, const std::filesystem::path& contentRoot) {
    // A second call adds no duplicate.
    if (scenes.indexOf(kDemoSceneName)) return;
    platform::ContentFolder folder;
    folder.root = contentRoot / "demo";
    scenes.add(kDemoSceneName, std::make_shared<platform::FileSceneSource>(folder, kDemoSceneName));
}

}  // namespace app
