#pragma once
// An explosive block's warning: a ring as wide as its blast, shown and pulsing while the player's
// ship is near, hidden otherwise and once the block has gone off. It only shows; the blast itself
// is the block's Boom.
#include "platform/core/SceneObject.h"
#include "platform/view/Rendering.h"

namespace game {

class BlastReach : public platform::Component {
  public:
    QUORVANE_COMPONENT(BlastReach)

    platform::Handle<platform::SpriteRenderer> ring;  ///< drawn round the block, as wide as the blast
    float showWithin = 6.0f;    ///< world units between the ship and the blast's edge that show the ring
    float pulseSeconds = 0.8f;  ///< one breath of the ring's glow

    void fields(platform::FieldVisitor& f) override;
    /// Sizes the ring to the blast of the block's Boom and hides it.
    void onSceneStart() override;
    void onFrame(float dt) override;

  private:
    float blastRadius_ = 0.0f;
    float ringAlpha_ = 1.0f;
    float clock_ = 0.0f;
};

}  // namespace game
