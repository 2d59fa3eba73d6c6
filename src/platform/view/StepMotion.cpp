/*
 * Keeps how far one physics step moved and turned an object, and finds where to draw it by taking
 * the part not yet shown back off its current placement.
 */
#include "platform/view/StepMotion.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace platform {

void StepMotion::reset() {
    move_ = Vec3(0.0f);
    turn_ = identityRotation();
    begun_ = false;
}

void StepMotion::beginStep(const SceneObject& object) {
    startPosition_ = object.position();
    startRotation_ = object.rotation();
    begun_ = true;
}

void StepMotion::endStep(const SceneObject& object) {
    if (!begun_) {
        reset();
        return;
    }
    move_ = object.position() - startPosition_;
    turn_ = normalizedRotation(object.rotation() * glm::inverse(startRotation_));
    begun_ = false;
}

Vec3 StepMotion::drawnPosition(const SceneObject& object, float fraction) const {
    // With a move of 4 units and a fraction of 0.25, the object is drawn 3 units behind its
    // current position.
    return object.position() - move_ * (1.0f - std::clamp(fraction, 0.0f, 1.0f));
}

Quat StepMotion::drawnRotation(const SceneObject& object, float fraction) const {
    if (turn_ == identityRotation()) return object.rotation();
    // Back from where the step left it by the part of the turn not yet shown.
    const Quat undone =
        slerp(identityRotation(), glm::inverse(turn_), 1.0f - std::clamp(fraction, 0.0f, 1.0f));
    // The turn was measured on the left of the start rotation, so it must be undone from the left
    // too.
    return normalizedRotation(undone * object.rotation());
}

}  // namespace platform
