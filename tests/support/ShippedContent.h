#pragma once
// The game's own templates from content/, placed into a small test scene that has what the
// shipped objects reach for: a camera that shakes (tagged "vCam") and an audio manager that
// counts every named sound asked of it. For tests about the shipped game, so that a content
// fault fails a test.
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/view/FollowCamera.h"
#include "support/GameGraphs.h"
#include "support/TestGame.h"

namespace testing_support {

/// Registers every component type and reads the game's scene list from content/ into `game`, so
/// that it can load the shipped scenes by name.
void useShippedScenes(TestGame& game);

/// content/templates/`name`.json, read after useShippedScenes(`game`): for a test that builds its
/// own scene round a shipped object.
platform::TemplateRef shippedTemplate(TestGame& game, std::string_view name);

class ShippedContent {
  public:
    /// Registers every component type and builds the scene (the camera at the origin).
    explicit ShippedContent(TestGame& game);

    /// A copy of content/templates/`name`.json at `position`, turned by `degrees` about the view axis.
    platform::SceneObject& place(std::string_view name, platform::Vec3 position, float degrees = 0.0f);
    /// How often `sound` was asked of the scene's audio manager; -1 for a name it does not know.
    int plays(std::string_view sound) const;

    platform::FollowCamera& camera() { return *camera_; }

  private:
    TestGame& game_;
    SoundBoard sounds_;
    platform::FollowCamera* camera_ = nullptr;
    std::vector<platform::TemplateRef> loaded_;
};

}  // namespace testing_support
