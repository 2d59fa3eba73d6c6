#pragma once
// Plays the intro slideshow by itself on the first launch only. When created it loads the
// "start_animation" record; if the intro has not played on an earlier launch, it loads the scene
// "Start" at once, without a fade.
#include "platform/core/ComponentTypes.h"
#include "platform/core/SceneObject.h"

namespace game {

class StartAnimationManager : public platform::Component {
  public:
    QUORVANE_COMPONENT(StartAnimationManager)

    void onCreate() override;

    /// Reads "start_animation"; without a usable file the intro counts as not played yet and
    /// SaveData runs, so that it plays on this launch only.
    void LoadData();
    /// Writes true to "start_animation", whatever `hasPlayedOnce` holds.
    void SaveData();
    /// Whether the intro had been shown on an earlier launch, as found by the last LoadData.
    bool hasPlayedOnce() const { return hasPlayedOnce_; }

  private:
    bool hasPlayedOnce_ = false;
};

/// Registers StartAnimationManager with the scene loader's component types.
void registerStartAnimationManager(platform::ComponentTypes& types);

}  // namespace game
