#pragma once
// The ship's status flags: true during a dash and during a speed boost. The ship's death handler
// and the block handlers read them without knowing which components set them.
#include "platform/core/SceneObject.h"

namespace game {

/// Implemented by PlayerMovement: true while the ship dashes.
class IDashStatus {
  public:
    virtual ~IDashStatus() = default;
    virtual bool is_dashing() const = 0;
};

/// Implemented by SpeedBlock: true while a speed boost runs.
class IBoostStatus {
  public:
    virtual ~IBoostStatus() = default;
    virtual bool speedExec() const = 0;
};

/// Whether `ship` is dashing; false when nothing on it reports a dash.
inline bool isDashing(const platform::SceneObject& ship) {
    const auto* status = ship.findComponent<IDashStatus>();
    return status && status->is_dashing();
}

/// Whether `ship` is boosting; false when nothing on it reports a boost.
inline bool isBoosting(const platform::SceneObject& ship) {
    const auto* status = ship.findComponent<IBoostStatus>();
    return status && status->speedExec();
}

}  // namespace game
