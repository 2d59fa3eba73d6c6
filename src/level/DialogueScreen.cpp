/*
 * Plays a level's opening messages as a timed sequence between an opening and a closing animation.
 * The scene start records where the bars rest and starts the sequence, which opens the screen,
 * changes the text after each wait and closes at the end; `Skip` takes the short way to the same
 * closing. `isExecuting_` drops as soon as closing begins, so whoever waits on it goes on while
 * the bars are still moving. The overlay itself is switched off only when the closing tween
 * completes.
 */
#include "level/DialogueScreen.h"

#include "platform/core/Scene.h"
#include "services/AudioManager.h"

namespace game {

using platform::Handle;
using platform::PanelGroup;
using platform::Text;
using platform::UiRect;
using platform::Vec2;

void DialogueScreen::fields(platform::FieldVisitor& f) {
    f("gameControlUI", gameControlUI)("dialogueScreen", dialogueScreen)("cinematicBar1", cinematicBar1);
    f("cinematicBar2", cinematicBar2)("dialogueText", dialogueText)("moveOffset", moveOffset,
                                                                    {-10000, 10000});
    f("messageTime", messageTime, {0, 60})("messages", messages);
}

void DialogueScreen::operations(platform::OperationVisitor& ops) {
    ops("Skip", [this] { Skip(); });
}

void DialogueScreen::onSceneStart() {
    tweenType = platform::Ease::OutCubic;
    tweenTime = 1.0f;
    isExecuting_ = true;
    cinematicBarRect1 = cinematicBar1->findComponent<UiRect>();
    cinematicBarRect2 = cinematicBar2->findComponent<UiRect>();
    // The resting places must be read before the sequence moves the bars, because both opening and
    // closing measure from them.
    anchoredPos1 = cinematicBarRect1->offset;
    anchoredPos2 = cinematicBarRect2->offset;
    // Capturing plain `this` fits here because the step is stored in this component and is run
    // only after the closing callback has tested its handle.
    dialogueComplete.push_back([this] { DeactivateDialogueScreen(); });
    gameControlCanvasGroup = gameControlUI->findComponent<PanelGroup>();
    // Started last, since opening uses the rectangles, positions and panel group found above. The
    // handle is kept for `Skip`.
    running_ = startSequence(StartSequence(messages, messageTime));
}

// The list is taken by value, so the coroutine keeps its own copy across the waits. Three messages
// of 2 seconds begin closing about 6 seconds after opening; an empty list opens and closes with no
// wait.
platform::Sequence DialogueScreen::StartSequence(std::vector<std::string> message, float duration) {
    OpenDialogueScreen();
    // The message counter counts as far as the list goes, so an over-long list cannot wrap it.
    for (std::size_t counter = 0;; ++counter) {
        if (counter == message.size()) {
            CloseDialogueScreen();
            isExecuting_ = false;
            co_return;
        }
        dialogueText->text = message[counter];
        playSound("dialogue");
        co_await platform::wait(duration);
    }
}

void DialogueScreen::Skip() {
    // Stopped before closing, or the sequence would wake later, show another message and close a
    // second time.
    stopSequence(running_);
    CloseDialogueScreen();
    isExecuting_ = false;
}

void DialogueScreen::OpenDialogueScreen() {
    dialogueScreen->setSwitchedOn(true);
    gameControlUI->setSwitchedOn(false);
    dialogueText->text.clear();
    tweenAlpha(gameControlCanvasGroup, 1.0f, 0.0f);
    tweenAlpha(dialogueText, 0.0f, 1.0f);
    // With a bar 100 units high, a `moveOffset` of 20 and a rest at y = 0, the first bar ends at
    // 120 and the second, if equally high, at -120.
    const float rise = cinematicBarRect1->height() + moveOffset;
    const float fall = cinematicBarRect2->height() + moveOffset;
    tweenBarY(cinematicBarRect1, anchoredPos1, anchoredPos1.y, anchoredPos1.y + rise);
    tweenBarY(cinematicBarRect2, anchoredPos2, anchoredPos2.y, anchoredPos2.y - fall);
}

void DialogueScreen::CloseDialogueScreen() {
    gameControlUI->setSwitchedOn(true);
    tweenAlpha(gameControlCanvasGroup, 0.0f, 1.0f);
    tweenAlpha(dialogueText, 1.0f, 0.0f);
    // Every closing tween starts from the fully open values, whatever the screen shows now.
    const float rise = cinematicBarRect1->height() + moveOffset;
    const float fall = cinematicBarRect2->height() + moveOffset;
    tweenBarY(cinematicBarRect1, anchoredPos1, anchoredPos1.y + rise, anchoredPos1.y);
    // The component may be gone when the tween ends, so the callback holds a handle and tests it.
    Handle<DialogueScreen> self(this);
    // Only this bar carries the callback; both bars' tweens have the same length.
    tweenBarY(cinematicBarRect2, anchoredPos2, anchoredPos2.y - fall, anchoredPos2.y).onComplete([self] {
        if (self)
            for (auto& step : self->dialogueComplete) step();
    });
}

void DialogueScreen::DeactivateDialogueScreen() {
    dialogueScreen->setSwitchedOn(false);
}

void DialogueScreen::tweenAlpha(Handle<PanelGroup> group, float from, float to) {
    scene()
        .tweens()
        .value(group->object(), from, to, tweenTime, [group](float a) { group->alpha = a; })
        .ease(tweenType);
}

void DialogueScreen::tweenAlpha(Handle<Text> text, float from, float to) {
    scene()
        .tweens()
        .value(text->object(), from, to, tweenTime, [text](float a) { text->setAlpha(a); })
        .ease(tweenType);
}

platform::TweenBuilder DialogueScreen::tweenBarY(Handle<UiRect> bar, Vec2 rest, float from, float to) {
    return scene()
        .tweens()
        .value(bar->object(), from, to, tweenTime, [bar, rest](float y) { bar->offset = Vec2(rest.x, y); })
        .ease(tweenType);
}

}  // namespace game
