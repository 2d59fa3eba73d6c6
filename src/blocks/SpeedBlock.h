#pragma once
// The speed power-up on the player's ship. For now it carries what the level start-up hands it
// and answers `speedExec()`; the boost itself (speeds, camera zoom, trail and smoke colours) is
// built with the speed power-up, and until then no boost ever runs.
#include "blocks/StatusText.h"
#include "platform/Component.h"
#include "platform/Rendering.h"

namespace game {

class SpeedBlock : public platform::Component {
  public:
    QUORVANE_COMPONENT(SpeedBlock)

    platform::Handle<platform::ParticleSystem> speedLines;  ///< the level's speed lines; set at level start
    platform::Handle<StatusText> statusTextScript;          ///< the level's status text; set at level start

    /// True while a boost runs.
    bool speedExec() const { return speedExec_; }

  private:
    bool speedExec_ = false;
};

}  // namespace game
