#pragma once
// The speed power-up on the player's ship. Touching a speed block ("speedBlock") gives a timed
// boost: higher top and dash speeds, "EXTRA SPEED!", the level's speed lines, the camera easing
// out to a wider view, and the trails and smoke easing to the boost colours; when the time is up
// every change eases back to the values saved at the start.
#include <memory>
#include <vector>

#include "blocks/StatusText.h"
#include "platform/core/Color.h"
#include "platform/core/SceneObject.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/Rendering.h"
#include "shared/ShipStatus.h"

namespace game {

class PlayerMovement;

class SpeedBlock : public platform::Component, public IBoostStatus {
  public:
    QUORVANE_COMPONENT(SpeedBlock)

    // "Speed Block Configuration"
    float speedTime = 5.0f;        ///< seconds the boost lasts before the restore begins
    float speedOrthoSize = 11.0f;  ///< the camera's orthographic size during the boost
    float speedOrthoTime = 0.5f;   ///< seconds of each camera-size tween
    platform::Handle<platform::Trail> lightTrail;
    platform::Handle<platform::Trail> darkTrail;
    platform::Handle<platform::Particles> smoke;
    platform::Gradient speedLight;     ///< boost colours of lightTrail (keys 0 and 1: start and end)
    platform::Gradient speedDark;      ///< boost colours of darkTrail
    platform::Gradient speedSmoke;     ///< boost colour keys 0 and 1 of the smoke's colour over lifetime
    float speedColorTweenTime = 0.5f;  ///< seconds of each colour tween

    platform::Handle<platform::Particles> speedLines;  ///< the level's speed lines; set at level start
    platform::Handle<StatusText> statusTextScript;     ///< the level's status text; set at level start

    void fields(platform::FieldVisitor& f) override;
    void onCreate() override;
    void onSceneStart() override;
    void onTriggerContact(platform::Collider* other) override;

    /// True while a boost runs, from its first step to the start of its restore.
    bool speedExec() const override { return speedExec_; }

  private:
    struct Saved;

    platform::Sequence boost();
    void startTweens(const std::shared_ptr<Saved>& saved, bool restoring);
    std::shared_ptr<Saved> freeSaved();

    platform::Handle<platform::FollowCamera> vCam;
    platform::Handle<PlayerMovement> playerMovementScript;
    bool speedExec_ = false;
    // The records of the boosts so far, kept for reuse: a boost's and its restore's tweens hold
    // theirs as long as they run, so a record is free again once only this list holds it.
    std::vector<std::shared_ptr<Saved>> savedRecords_;
};

}  // namespace game
