#include "blocks/StatusText.h"

#include "platform/core/Scene.h"

namespace game {

using platform::Handle;

void StatusText::fields(platform::FieldVisitor& f) {
    f("fontMin", fontMin, {1, 400})("fontMax", fontMax, {1, 400})("tweenTimeIn", tweenTimeIn, {0, 60})(
        "tweenTimeOut", tweenTimeOut, {0, 60});
    f("animationTime", animationTime, {0, 60});
}

void StatusText::onSceneStart() {
    text = object().findComponent<platform::Text>();
    // Room for the longest message made now, so that showing one never takes the heap.
    constexpr std::size_t kLongestMessage = 31;
    if (text) {
        text->text.clear();
        text->text.reserve(kLongestMessage);
    }
}

platform::Sequence StatusText::StartAnimation(std::string_view message) {
    // Written into the label's own text now, which keeps its storage from message to message.
    if (text) text->text.assign(message);
    return animate(Handle<StatusText>(this));
}

// A static coroutine with its state by value: it runs on the caller's component and must not
// outlive the label silently, so it reaches the label only through a handle.
platform::Sequence StatusText::animate(Handle<StatusText> self) {
    platform::Tweens& tweens = self->scene().tweens();
    tweens.cancel(self->tweenIn);
    tweens.cancel(self->tweenOut);
    self->tweenIn = tweens.value(self->object(), float(self->fontMin), float(self->fontMax),
                                 self->tweenTimeIn, [self](float v) { self->setFontSize(v); });
    co_await platform::wait(self->animationTime);
    self->tweenOut = tweens
                         .value(self->object(), float(self->fontMax), float(self->fontMin),
                                self->tweenTimeOut, [self](float v) { self->setFontSize(v); })
                         .onComplete([self] { self->text->text.clear(); });
}

void StatusText::setFontSize(float size) {
    if (text) text->fontSize = static_cast<int>(size);  // truncated towards zero: 17.9 gives 17
}

}  // namespace game
