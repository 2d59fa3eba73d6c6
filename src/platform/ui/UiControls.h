#pragma once
// The UI's visual elements (text labels here, images in Image.h, which comes with this header)
// and its controls (buttons, toggles, action bindings; their base, UiControl, is in Ui.h). Each
// sits on a scene object with a UiRect; the front end draws them in hierarchy order (later on
// top), with their colour's alpha times the enclosing panel groups' alpha.
//
// Controls take presses routed by the scene's UiSystem and the named input actions they answer
// to. A control that is not interactable (its own flag or an enclosing panel group) ignores both.
// Scene data binds a click or a change to a list of ControlAction entries (Operations.h); code
// adds listeners at run time. Bindings run first, in their order, then listeners in theirs.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/HookGuard.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/Operations.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Ui.h"

namespace platform {

/// Listeners added at run time. A call goes to the listeners there were when it began, even when
/// one of them adds or removes listeners; it copies nothing (the list is replaced on each change,
/// which happens at set-up, and each call holds on to the list it walks).
template <class... Args>
class ListenerList {
  public:
    using Listener = std::function<void(Args...)>;

    void add(Listener listener) {
        auto next = list_ ? std::make_shared<std::vector<Listener>>(*list_)
                          : std::make_shared<std::vector<Listener>>();
        next->push_back(std::move(listener));
        list_ = std::move(next);
    }
    void clear() { list_.reset(); }
    /// Calls each listener inside a guard of `owner`, named `what` in the log.
    void notify(const Component& owner, const char* what, Args... args) const {
        const std::shared_ptr<const std::vector<Listener>> walked = list_;
        if (!walked) return;
        for (const Listener& listener : *walked) guarded(&owner, what, [&] { listener(args...); });
    }

  private:
    std::shared_ptr<const std::vector<Listener>> list_;
};

enum class TextAlignment : std::uint8_t {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight
};
std::span<const std::string_view> enumNames(TextAlignment);

/// A text label. Font sizes are whole numbers of UI units.
class Text : public Component {
  public:
    QUORVANE_COMPONENT(Text)

    std::string text;
    int fontSize = 36;
    Color color = Color::white();
    TextAlignment alignment = TextAlignment::Center;

    void fields(FieldVisitor& f) override;

    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }
};

/// A button: clicks (a press and a release over it, or its action going down) and press and
/// release for held controls (the fire button). Pressing it with two pointers, or with a pointer
/// and its action, holds it once: press listeners run when the first hold begins, release
/// listeners when the last ends. A hold that began is always released, even when the button
/// stops being interactable meanwhile or its object is switched off.
class Button : public UiControl {
  public:
    QUORVANE_COMPONENT(Button)

    /// Scene data: run on each click, before the click listeners.
    std::vector<ControlAction> onClick;

    void fields(FieldVisitor& f) override;
    /// "Click": clicks the button as a press would, so that another control can go through it.
    void operations(OperationVisitor& ops) override;

    void addClickListener(std::function<void()> listener);
    void addPressListener(std::function<void()> listener);
    void addReleaseListener(std::function<void()> listener);
    void removeAllListeners();

    /// Clicks the button as a press and release would; nothing happens when it is not interactable.
    void click();
    bool isPressed() const { return holds_ > 0; }

    void onSwitchOff() override;

  protected:
    bool pointerPressed(int pointerId, Vec2 canvasPosition) override;
    void pointerReleased(int pointerId, bool over) override;
    void actionPressed() override;
    void actionReleased() override;
    bool takesFocus() const override { return true; }

  private:
    void hold();
    void letGo();

    ListenerList<> clickListeners_;
    ListenerList<> pressListeners_;
    ListenerList<> releaseListeners_;
    int holds_ = 0;
};

/// An on/off toggle. A click (or its action) flips it.
class Toggle : public UiControl {
  public:
    QUORVANE_COMPONENT(Toggle)

    /// Scene data: run on each change of state, before the change listeners.
    std::vector<ControlAction> onChange;
    /// Scene data: shown while the toggle is on, hidden while off (its check mark).
    ObjectRef checkmark;

    void fields(FieldVisitor& f) override;
    void onCreate() override;

    bool isOn() const { return isOn_; }
    /// Sets the state; the bindings and listeners run only when the state changes.
    void setIsOn(bool on);
    /// Sets the state without running bindings or listeners.
    void setIsOnWithoutNotify(bool on);
    /// The listener receives the new state.
    void addChangeListener(std::function<void(bool)> listener);
    void removeAllListeners();

  protected:
    bool pointerPressed(int pointerId, Vec2 canvasPosition) override;
    void pointerReleased(int pointerId, bool over) override;
    void actionPressed() override;
    bool takesFocus() const override { return true; }

  private:
    void showState();

    bool isOn_ = true;
    ListenerList<bool> changeListeners_;
};

/// Answers to an action with no visible control of its own (the page keys of a swipe strip):
/// when the action goes down, runs `onAction`. With a UiRect it is reached only where a press at
/// its centre would be; without one, whenever it is interactable.
class ActionBinding : public UiControl {
  public:
    QUORVANE_COMPONENT(ActionBinding)

    std::vector<ControlAction> onAction;

    void fields(FieldVisitor& f) override;

  protected:
    void actionPressed() override;
};

}  // namespace platform
