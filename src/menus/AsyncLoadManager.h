#pragma once
// The level loader: a loading screen over everything, with a spinning loading circle, through
// which every level is entered. It waits, loads the level scene in the background with its
// activation held, fades a black panel over the screen and only then lets the level replace the
// current scene. While it is up it blocks input beneath it.
//
// Its object carries a PanelGroup and starts inactive; the button that starts a load switches it
// on. A level number without a scene is logged and leads back to the level selection through the
// fader, so nobody is left on a spinning loading screen.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/UiControls.h"

namespace game {

class AsyncLoadManager : public platform::Component {
  public:
    QUORVANE_COMPONENT(AsyncLoadManager)

    /// Game seconds the loading screen stays up before the level starts loading.
    static constexpr float kWaitBeforeLoad = 3.0f;
    /// The progress above which a held load counts as ready.
    static constexpr float kReadyProgress = 0.8f;
    /// Where a failed load goes back to.
    static constexpr const char* kFallbackScene = "LevelSelection";
    static constexpr const char* kLevelNamePrefix = "LEVEL ";

    platform::Handle<platform::Image> loadingCircle;      ///< the indicator that spins
    float loadingCircleRotateSpeed = 180.0f;              ///< degrees per game second, clockwise
    platform::Handle<platform::PanelGroup> blackPanelCG;  ///< faded in just before the switch
    float tweenTime = 0.5f;  ///< seconds of the loading screen's fade-in and of the black fade
    platform::Handle<platform::Text> levelNameText;  ///< shows "LEVEL " and the number being loaded
    platform::Handle<platform::Text> flavourText;    ///< shows one of `flavourLines`, drawn at random
    std::vector<std::string> flavourLines;

    void fields(platform::FieldVisitor& f) override;
    /// Takes its own panel group and fades the loading screen in.
    void onCreate() override;
    /// Spins the loading circle.
    void onPhysicsStep(float dt) override;

    /// Loads the scene "Level" + `index` behind the loading screen. The caller runs the returned
    /// sequence on its own component. Only the first load of this loader goes ahead: a second
    /// request (a double tap on Replay) does nothing.
    platform::Sequence LoadAsync(int index);

    /// The level load in progress; none before LoadAsync has waited its three seconds.
    const std::shared_ptr<platform::AsyncLoad>& loadInProgress() const { return operation; }

  private:
    static platform::Sequence load(platform::Handle<AsyncLoadManager> self, int index);
    void showLevel(int index);
    void fadeToBlackThenActivate();
    void loadFailed();

    std::shared_ptr<platform::AsyncLoad> operation;
    platform::Handle<platform::PanelGroup> canvasGroup;
    bool loadRequested_ = false;
};

}  // namespace game
