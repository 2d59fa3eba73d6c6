#pragma once
// The ship's coin collector: every coin touched adds 10 to the saved balance and disappears.
#include "platform/core/SceneObject.h"

namespace game {

class PickCoin : public platform::Component {
  public:
    QUORVANE_COMPONENT(PickCoin)

    /// What one coin adds to the balance, whatever the coin.
    static constexpr int kCoinValue = 10;

    void onTriggerContact(platform::Collider* other) override;
};

}  // namespace game
