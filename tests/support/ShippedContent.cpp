/*
 * Loads the game's real templates into a small scene for tests. Component types are registered and
 * the scene list is read before a template is loaded, and the constructor builds the camera and
 * the sound board and runs one frame before place can add copies. Content is found through
 * folder(), whose root is fixed at build time by QUORVANE_SOURCE_DIR.
 */
#include "support/ShippedContent.h"

#include <filesystem>
#include <string>

#include "game/GameComponents.h"
#include "platform/content/EngineComponents.h"
#include "platform/content/SceneFile.h"
#include "platform/content/SceneListFile.h"
#include "platform/core/ComponentTypes.h"
#include "services/ScreenShaker.h"

namespace testing_support {

namespace {
platform::ContentFolder folder() {
    platform::ContentFolder content;
    content.root = std::filesystem::path(QUORVANE_SOURCE_DIR) / "content";
    return content;
}
}  // namespace

void useShippedScenes(TestGame& game) {
    platform::registerEngineComponents(platform::ComponentTypes::global());
    game::registerGameComponents(platform::ComponentTypes::global());
    loadSceneList(folder(), game.engine.scenes());
}

platform::TemplateRef shippedTemplate(TestGame& game, std::string_view name) {
    useShippedScenes(game);
    return platform::loadTemplate(folder(), name);
}

ShippedContent::ShippedContent(TestGame& game) : game_(game) {
    useShippedScenes(game);  // for the layer names
    game.build([&](platform::Scene& scene) {
        auto& camera = scene.createObject("Camera");
        camera.tag = "vCam";
        camera_ = &camera.addComponent<platform::FollowCamera>();
        camera.addComponent<game::ScreenShaker>();
        sounds_.addTo(scene);
    });
    game.frames(1);
}

platform::SceneObject& ShippedContent::place(std::string_view name, platform::Vec3 position, float degrees) {
    // Keeps the template held for as long as this ShippedContent lives. Each call loads afresh and
    // adds an entry, even for a name already placed.
    loaded_.push_back(platform::loadTemplate(folder(), name));
    return game_.scene().copyOf(*loaded_.back(), position, platform::angleAxis(degrees, {0, 0, 1}));
}

int ShippedContent::plays(std::string_view sound) const {
    return sounds_.plays(sound);
}

}  // namespace testing_support
