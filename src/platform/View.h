#pragma once
// The scene's view: the follow camera's move and the renderers' visibility, once per frame.

namespace platform {

class Scene;

class ViewSystem {
public:
    explicit ViewSystem(Scene& scene) : scene_(scene) {}
    /// Moves the follow camera and raises became-visible / became-invisible hooks.
    void update();

private:
    [[maybe_unused]] Scene& scene_;
};

}  // namespace platform
