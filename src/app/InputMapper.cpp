#include "app/InputMapper.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

namespace app {

using platform::InputAction;
using platform::Vec2;

namespace {

InputAction actionForKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_SPACE:
            return InputAction::Fire;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return InputAction::Dash;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return InputAction::Confirm;
        case SDLK_LEFT:
        case SDLK_a:
            return InputAction::PageLeft;
        case SDLK_RIGHT:
        case SDLK_d:
            return InputAction::PageRight;
        default:
            return InputAction::None;
    }
}

/// The joystick direction a key pushes, or -1.
int directionForKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
        case SDLK_a:
            return 0;
        case SDLK_RIGHT:
        case SDLK_d:
            return 1;
        case SDLK_UP:
        case SDLK_w:
            return 2;
        case SDLK_DOWN:
        case SDLK_s:
            return 3;
        default:
            return -1;
    }
}

InputAction actionForButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return InputAction::Fire;
        case SDL_CONTROLLER_BUTTON_B:
            return InputAction::Dash;
        case SDL_CONTROLLER_BUTTON_BACK:
            return InputAction::Back;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return InputAction::PageLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return InputAction::PageRight;
        default:
            return InputAction::None;
    }
}

int directionForButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return 0;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return 1;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return 2;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return 3;
        default:
            return -1;
    }
}

Vec2 directionOf(const std::array<bool, 4>& held) {
    return {static_cast<float>(held[1]) - static_cast<float>(held[0]),
            static_cast<float>(held[2]) - static_cast<float>(held[3])};
}

/// A stick's raw axes (-32768..32767, y down) as a direction (y up), with a round dead zone whose
/// edge reads as 0 so that the ship does not jump when the stick leaves it.
Vec2 stickDirection(Sint16 rawX, Sint16 rawY, float deadZone) {
    Vec2 v(static_cast<float>(rawX) / 32767.0f, -static_cast<float>(rawY) / 32767.0f);
    v = glm::clamp(v, Vec2(-1.0f), Vec2(1.0f));
    const float length = glm::length(v);
    if (length <= deadZone) return Vec2(0.0f);
    const float scaled = std::min((length - deadZone) / (1.0f - deadZone), 1.0f);
    return v / length * scaled;
}

}  // namespace

InputMapper::InputMapper(platform::Engine& engine) : engine_(engine), input_(engine.input()) {}

InputMapper::~InputMapper() {
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
}

void InputMapper::setScreen(int widthPixels, int heightPixels, Vec2 pixelsPerWindowUnit) {
    width_ = std::max(widthPixels, 1);
    height_ = std::max(heightPixels, 1);
    pixelsPerWindowUnit_ = pixelsPerWindowUnit;
    input_.setScreenSize(width_, height_);
}

void InputMapper::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            key(event.key, true);
            break;
        case SDL_KEYUP:
            key(event.key, false);
            break;
        case SDL_MOUSEBUTTONDOWN:
            mouseButton(event.button, true);
            break;
        case SDL_MOUSEBUTTONUP:
            mouseButton(event.button, false);
            break;
        case SDL_MOUSEMOTION:
            mouseMotion(event.motion);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            finger(event.tfinger);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            padAdded(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            padRemoved(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            padButton(event.cbutton, true);
            break;
        case SDL_CONTROLLERBUTTONUP:
            padButton(event.cbutton, false);
            break;
        case SDL_CONTROLLERAXISMOTION:
            padAxis(event.caxis);
            break;
        default:
            break;
    }
}

void InputMapper::key(const SDL_KeyboardEvent& event, bool down) {
    if (event.repeat) return;
    const SDL_Keycode sym = event.keysym.sym;
    // Alt+Enter and F11 switch fullscreen; they are no game input.
    if (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (event.keysym.mod & KMOD_ALT)))
        return;
    const auto scancode = static_cast<std::size_t>(event.keysym.scancode);
    if (scancode >= keyActions_.size()) return;
    // A key counts once from its press to its release; a release after releaseAll() is stale.
    if (keysDown_[scancode] == down) return;
    keysDown_[scancode] = down;
    const int direction = directionForKey(sym);
    if (down) {
        if (direction >= 0) ++keyDirections_[static_cast<std::size_t>(direction)];
        // Escape, and a phone's Back button, pause where something pauses.
        keyActions_[scancode] = sym == SDLK_ESCAPE || sym == SDLK_AC_BACK ? pauseOrBack() : actionForKey(sym);
        press(keyActions_[scancode]);
    } else {
        if (direction >= 0) --keyDirections_[static_cast<std::size_t>(direction)];
        release(std::exchange(keyActions_[scancode], InputAction::None));
    }
    updateKeyDirection();
}

void InputMapper::updateKeyDirection() {
    std::array<bool, 4> held{};
    for (std::size_t d = 0; d < held.size(); ++d) held[d] = keyDirections_[d] > 0;
    input_.setJoystickSource(platform::JoystickSource::Keys, directionOf(held));
}

Vec2 InputMapper::mousePosition(int x, int y) const {
    return Vec2(static_cast<float>(x), static_cast<float>(y)) * pixelsPerWindowUnit_;
}

void InputMapper::mouseButton(const SDL_MouseButtonEvent& event, bool down) {
    // Touches come as fingers; SDL's mouse copies of them would press twice.
    if (event.which == SDL_TOUCH_MOUSEID || event.button != SDL_BUTTON_LEFT) return;
    mouseAt_ = mousePosition(event.x, event.y);
    if (down && !mouseDown_) {
        mouseDown_ = true;
        input_.pointerDown(kMousePointer, mouseAt_);
    } else if (!down && mouseDown_) {
        mouseDown_ = false;
        input_.pointerUp(kMousePointer, mouseAt_);
    }
}

void InputMapper::mouseMotion(const SDL_MouseMotionEvent& event) {
    if (event.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
    mouseAt_ = mousePosition(event.x, event.y);
    input_.pointerMove(kMousePointer, mouseAt_);
}

void InputMapper::finger(const SDL_TouchFingerEvent& event) {
    const Vec2 at(std::clamp(event.x, 0.0f, 1.0f) * static_cast<float>(width_),
                  std::clamp(event.y, 0.0f, 1.0f) * static_cast<float>(height_));
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.finger == event.fingerId; });
    if (event.type == SDL_FINGERDOWN) {
        if (it != fingers_.end()) return;
        // The lowest pointer id not held by another finger, so ids stay small on a long session.
        int pointer = kMousePointer + 1;
        while (std::any_of(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.pointer == pointer; }))
            ++pointer;
        fingers_.push_back({event.fingerId, pointer, at});
        input_.pointerDown(pointer, at);
    } else if (it == fingers_.end()) {
        return;  // a finger that went down before we were listening
    } else if (event.type == SDL_FINGERMOTION) {
        it->position = at;
        input_.pointerMove(it->pointer, at);
    } else {
        input_.pointerUp(it->pointer, at);
        fingers_.erase(it);
    }
}

void InputMapper::padAdded(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (findPad(id)) {  // announced twice (at start-up and as plugged in)
        SDL_GameControllerClose(controller);
        return;
    }
    pads_.push_back({controller, id});
}

void InputMapper::padRemoved(SDL_JoystickID id) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->controller);
    pads_.erase(it);
    // Whatever the pad held is let go: its button releases will never come.
    for (auto p = padActions_.begin(); p != padActions_.end();) {
        if (p->first.first == id) {
            release(p->second);
            p = padActions_.erase(p);
        } else {
            ++p;
        }
    }
    updatePadDirection();
}

InputMapper::Pad* InputMapper::findPad(SDL_JoystickID id) {
    for (Pad& p : pads_)
        if (p.id == id) return &p;
    return nullptr;
}

void InputMapper::padButton(const SDL_ControllerButtonEvent& event, bool down) {
    Pad* pad = findPad(event.which);
    if (!pad) return;
    if (const int d = directionForButton(event.button); d >= 0) {
        pad->dpad[static_cast<std::size_t>(d)] = down;
        updatePadDirection();
    }
    const std::pair<SDL_JoystickID, int> key{event.which, event.button};
    auto held =
        std::find_if(padActions_.begin(), padActions_.end(), [&](const auto& p) { return p.first == key; });
    if (down && held == padActions_.end()) {
        InputAction action = actionForButton(event.button);
        if (event.button == SDL_CONTROLLER_BUTTON_START) action = pauseOrBack();
        // A and B fire and dash in flight; on the menus and panels they press and go back. A held
        // there holds fire too, so that it fires once the game controls come up (past the
        // dialogue's SKIP, say).
        if (action == InputAction::Fire && unlessUntaken(InputAction::Fire, InputAction::Confirm) != action) {
            padActions_.push_back({key, InputAction::Fire});
            press(InputAction::Fire);
            action = InputAction::Confirm;
        }
        if (action == InputAction::Dash) action = unlessUntaken(InputAction::Dash, InputAction::Back);
        padActions_.push_back({key, action});
        press(action);
    } else if (!down && held != padActions_.end()) {
        // Everything the button started goes up with it.
        std::erase_if(padActions_, [&](const auto& p) {
            if (p.first != key) return false;
            release(p.second);
            return true;
        });
    }
}

void InputMapper::padAxis(const SDL_ControllerAxisEvent& event) {
    Pad* pad = findPad(event.which);
    if (!pad || (event.axis != SDL_CONTROLLER_AXIS_LEFTX && event.axis != SDL_CONTROLLER_AXIS_LEFTY)) return;
    const Sint16 x = SDL_GameControllerGetAxis(pad->controller, SDL_CONTROLLER_AXIS_LEFTX);
    const Sint16 y = SDL_GameControllerGetAxis(pad->controller, SDL_CONTROLLER_AXIS_LEFTY);
    pad->stick = stickDirection(x, y, kStickDeadZone);
    updatePadDirection();
}

void InputMapper::updatePadDirection() {
    Vec2 sum(0.0f);
    for (const Pad& p : pads_) sum += p.stick + directionOf(p.dpad);
    const float length = glm::length(sum);
    input_.setJoystickSource(platform::JoystickSource::Gamepad, length > 1.0f ? sum / length : sum);
}

void InputMapper::press(InputAction action) {
    if (action == InputAction::None) return;
    if (holds_[static_cast<std::size_t>(action)]++ == 0) input_.actionDown(action);
}

void InputMapper::release(InputAction action) {
    if (action == InputAction::None) return;
    auto& holds = holds_[static_cast<std::size_t>(action)];
    if (holds == 0) return;
    if (--holds == 0) input_.actionUp(action);
}

InputAction InputMapper::pauseOrBack() const {
    return engine_.activeScene().system<platform::UiSystem>().wouldTakeAction(InputAction::Pause)
               ? InputAction::Pause
               : InputAction::Back;
}

InputAction InputMapper::unlessUntaken(InputAction action, InputAction otherwise) const {
    return engine_.activeScene().system<platform::UiSystem>().wouldTakeAction(action) ? action : otherwise;
}

void InputMapper::suspend() {
    releaseAll();
    input_.actionDown(InputAction::Suspend);
    input_.actionUp(InputAction::Suspend);
}

void InputMapper::releaseAll() {
    for (std::size_t a = 0; a < holds_.size(); ++a) {
        if (holds_[a] > 0) input_.actionUp(static_cast<InputAction>(a));
        holds_[a] = 0;
    }
    keyActions_.fill(InputAction::None);
    keysDown_.fill(false);
    keyDirections_.fill(0);
    padActions_.clear();
    for (Pad& p : pads_) {
        p.stick = Vec2(0.0f);
        p.dpad.fill(false);
    }
    input_.setJoystickSource(platform::JoystickSource::Keys, Vec2(0.0f));
    input_.setJoystickSource(platform::JoystickSource::Gamepad, Vec2(0.0f));
    if (mouseDown_) input_.pointerUp(kMousePointer, mouseAt_);
    mouseDown_ = false;
    for (const Finger& f : fingers_) input_.pointerUp(f.pointer, f.position);
    fingers_.clear();
}

}  // namespace app
