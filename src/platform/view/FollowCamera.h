#pragma once
// The follow camera: keeps a target in the middle of an orthographic view and trembles by a noise
// channel (the camera shake writes its amplitude gain). Moved once per frame by the scene's view,
// towards where its target is drawn, so a target drawn between physics steps stays steady on screen.
#include "platform/core/Fields.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/view/StepMotion.h"
#include "platform/view/View.h"

namespace platform {

/// Smooth, repeatable noise added to the camera's position.
struct CameraNoise {
    /// Scales the offset: 0 keeps the camera still.
    float amplitudeGain = 0.0f;
    /// Scales how fast the noise changes.
    float frequencyGain = 1.0f;
    /// Largest offset in world units at gain 1.
    float amplitude = 0.5f;
    /// Changes per second at gain 1.
    float frequency = 10.0f;

    void fields(FieldVisitor& f);
};

class FollowCamera final : public ViewCamera {
  public:
    QUORVANE_COMPONENT(FollowCamera)

    /// The object kept in the middle of the view; none leaves the camera where it is.
    ObjectRef followTarget;
    /// Half the view's height in world units.
    float orthographicSize = 5.0f;
    /// Seconds for the camera to close most of the gap to its target; 0 locks onto it.
    float damping = 0.0f;
    CameraNoise noise;

    void fields(FieldVisitor& f) override;

    /// Width over height of the view, from the screen.
    float aspect() const;
    /// The current noise offset in world units.
    Vec2 noiseOffset() const { return offset_; }
    /// Centre of the view: the camera's position plus the noise offset.
    Vec2 viewCenter() const;
    /// The view in world units.
    WorldRect viewRect() const override;

    /// The scene's main camera (ViewSystem::mainCamera) when it is a follow camera, else nullptr.
    static FollowCamera* main(Scene& scene);

    void onCreate() override;
    void onDestroy() override;

  private:
    /// One frame of `dt` scaled seconds: follow the target, advance the noise.
    void advance(float dt) override;
    /// Around a physics step: note what it moved the target by.
    void beginStep() override;
    void endStep() override;
    /// The target as it is tracked, with its motion forgotten when the target changed.
    SceneObject* trackedTarget();

    double noiseTime_ = 0.0;
    Vec2 offset_{0.0f};
    Handle<SceneObject> tracked_;
    StepMotion targetMotion_;
};

}  // namespace platform
