#include "services/ScreenShaker.h"

#include "platform/core/SceneObject.h"
#include "save/ControlsManager.h"

namespace game {

using platform::FollowCamera;
using platform::Handle;

void ScreenShaker::onSceneStart() {
    vCamPerlinNoiseConfig = object().findComponent<FollowCamera>();
}

platform::Sequence ScreenShaker::ShakeOnce(float amplitude, float time) {
    // With screen shake off the shake keeps its length and shakes nothing.
    if (!ControlsManager::choices().screenShake) amplitude = 0.0f;
    return shake(vCamPerlinNoiseConfig, amplitude, time);
}

// Static, with the camera by handle: the sequence runs on the caller and may outlive this shaker.
platform::Sequence ScreenShaker::shake(Handle<FollowCamera> camera, float amplitude, float time) {
    if (camera) camera->noise.amplitudeGain = amplitude;
    co_await platform::wait(time);
    if (camera) camera->noise.amplitudeGain = 0.0f;
}

void shakeCamera(platform::Component& owner, float amplitude, float time) {
    if (ScreenShaker* shaker = ScreenShaker::Instance.get())
        owner.startSequence(shaker->ShakeOnce(amplitude, time));
}

}  // namespace game
