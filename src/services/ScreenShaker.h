#pragma once
// Shakes the view: the follow camera on this object trembles while its noise channel's amplitude
// gain is raised. Deaths and explosions ask the current scene's shaker for a shake and run the
// returned sequence on their own component. A player who has screen shake off gets shakes of
// amplitude 0.
#include "platform/core/SceneService.h"
#include "platform/view/FollowCamera.h"

namespace game {

class ScreenShaker : public platform::SceneService<ScreenShaker> {
  public:
    QUORVANE_COMPONENT(ScreenShaker)

    /// The shaker of the current scene; none once its scene is gone.
    static inline platform::Handle<ScreenShaker>& Instance = instance;

    void onSceneStart() override;

    /// Sets the shake gain to `amplitude` (0 with screen shake off in the controls settings), waits
    /// `time` scaled seconds and sets it to 0. Nothing
    /// happens until the caller starts the returned sequence on its own component.
    platform::Sequence ShakeOnce(float amplitude, float time);

  private:
    static platform::Sequence shake(platform::Handle<platform::FollowCamera> camera, float amplitude,
                                    float time);

    platform::Handle<platform::FollowCamera>
        vCamPerlinNoiseConfig;  ///< the camera whose noise gain is written
};

/// Runs a shake of the current scene's shaker on `owner`; nothing when the scene has no shaker.
void shakeCamera(platform::Component& owner, float amplitude, float time);

}  // namespace game
