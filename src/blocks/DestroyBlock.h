#pragma once
// The death handler of a plain block: it stops colliding and vanishes at once, plays its break
// effect and "break block", and its object goes when the effect has run its main duration.
#include <string_view>

#include "platform/core/SceneObject.h"
#include "shared/Damage.h"

namespace game {

class DestroyBlock : public platform::Component, public IDie {
  public:
    QUORVANE_COMPONENT(DestroyBlock)

    void DieInGame() override;
};

/// The breaking of a block, shared by plain and explosive blocks: hides the sprite, disables the
/// box collider, plays the first particle effect on the block or its children, plays `sound`,
/// waits that effect's main duration and destroys the block. Run it on a component of the block.
/// `sound` is played in the first step, before the sequence waits, so a view of a name is enough.
platform::Sequence breakBlock(platform::Handle<platform::SceneObject> block, std::string_view sound);

}  // namespace game
