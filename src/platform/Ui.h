#pragma once
// The scene's UI: routes the frame's input to panels, buttons, toggles and the joystick.

namespace platform {

class Scene;
class Input;

class UiSystem {
public:
    explicit UiSystem(Scene& scene) : scene_(scene) {}
    /// Turns the input gathered since the last frame into UI events.
    void processInput(Input& input);

private:
    [[maybe_unused]] Scene& scene_;
};

}  // namespace platform
