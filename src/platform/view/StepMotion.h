#pragma once
// What the last physics step did to an object's placement. Objects move in physics steps, while
// the screen draws more often and between them; a frame drawn a fraction of a step past the last
// one shows the object that fraction of the way from where the step found it to where the step
// left it, so motion looks smooth at any frame rate. Only drawing reads this: the game's rules
// see the object where the steps put it. Motion made outside the steps (by frames, tweens) is
// drawn as it stands.
#include "platform/core/Math.h"

namespace platform {

class SceneObject;

class StepMotion {
  public:
    /// Forgets the motion, so the object is drawn where it is: it has just appeared or jumped.
    void reset();
    /// Before a physics step: where the step finds the object.
    void beginStep(const SceneObject& object);
    /// After the step: the motion is what the step changed. Without a matching beginStep (the
    /// object appeared during the step) there is no motion.
    void endStep(const SceneObject& object);

    /// Where to draw the object `fraction` (0..1) of a step past the last physics step.
    Vec3 drawnPosition(const SceneObject& object, float fraction) const;
    Quat drawnRotation(const SceneObject& object, float fraction) const;

  private:
    Vec3 startPosition_{0.0f};
    Quat startRotation_ = identityRotation();
    Vec3 move_{0.0f};
    Quat turn_ = identityRotation();  // the step's turn: end rotation = turn_ * start rotation
    bool begun_ = false;
};

}  // namespace platform
