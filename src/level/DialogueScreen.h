#pragma once
// The story dialogue that opens a level: the messages show one after another on an overlay framed
// by two cinematic bars, while the game controls are hidden. The level driver holds the ship and
// the waves back while `isExecuting` is true.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ease.h"
#include "platform/core/Operations.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tween.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"

namespace game {

class DialogueScreen : public platform::Component {
  public:
    QUORVANE_COMPONENT(DialogueScreen)

    platform::ObjectRef gameControlUI;   ///< the container of the on-screen game controls
    platform::ObjectRef dialogueScreen;  ///< the overlay
    platform::ObjectRef cinematicBar1;   ///< moves up by its height plus moveOffset when opening
    platform::ObjectRef cinematicBar2;   ///< moves down by its height plus moveOffset when opening
    platform::Handle<platform::Text> dialogueText;
    float moveOffset = 0.0f;   ///< UI units each bar travels beyond its own height
    float messageTime = 2.0f;  ///< seconds each message stays
    std::vector<std::string> messages;

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    void onSceneStart() override;

    /// True while the dialogue holds the level back; false before the scene start too.
    bool isExecuting() const { return isExecuting_; }

    /// The message sequence: opens the screen, shows each message for `duration` seconds, closes.
    platform::Sequence StartSequence(std::vector<std::string> message, float duration);
    /// Ends the dialogue at once (bound to the skip control).
    void Skip();
    void OpenDialogueScreen();
    void CloseDialogueScreen();

  private:
    void DeactivateDialogueScreen();
    void tweenAlpha(platform::Handle<platform::PanelGroup> group, float from, float to);
    void tweenAlpha(platform::Handle<platform::Text> text, float from, float to);
    platform::TweenBuilder tweenBarY(platform::Handle<platform::UiRect> bar, platform::Vec2 rest, float from,
                                     float to);

    platform::Handle<platform::PanelGroup> gameControlCanvasGroup;
    platform::Handle<platform::UiRect> cinematicBarRect1;
    platform::Handle<platform::UiRect> cinematicBarRect2;
    platform::Vec2 anchoredPos1{0.0f};
    platform::Vec2 anchoredPos2{0.0f};
    platform::Ease tweenType = platform::Ease::OutCubic;
    float tweenTime = 1.0f;
    bool isExecuting_ = false;
    std::vector<std::function<void()>> dialogueComplete;
    platform::SequenceHandle running_;
};

}  // namespace game
