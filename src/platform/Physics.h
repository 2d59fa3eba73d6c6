#pragma once
// The scene's 2D physics world. (Filled in over Box2D: bodies, colliders, contacts, queries.)

namespace platform {

class Scene;

class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene& scene) : scene_(scene) {}
    /// Advances the world by one physics step of `dt` seconds.
    void step(float dt);
    /// Delivers the trigger contacts collected during the last step.
    void deliverContacts();

private:
    [[maybe_unused]] Scene& scene_;
};

}  // namespace platform
