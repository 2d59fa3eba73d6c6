#pragma once
// A part of the engine that a scene has once: the physics world, the UI, the view. A scene makes
// each the first time something asks for it (Scene::system), owns it, and ends it after its
// objects; the frame loop calls every system the scene has at fixed points of the frame (see
// Engine.h). A system lives in the engine's room that owns it, so the core knows none of them.
namespace platform {

class SceneSystem {
  public:
    virtual ~SceneSystem() = default;

    /// Frame step 1: the frame's input becomes events (the UI).
    virtual void frameBegins() {}
    /// The start of each physics step, before its pending starts (the view notes where things are).
    virtual void stepBegins() {}
    /// Before the components' onPhysicsStep of each step (the physics world opens its batch).
    virtual void updatesBegin() {}
    /// After the components' onPhysicsStep: the world moves by `seconds` and delivers its contacts.
    virtual void worldSteps(float /*seconds*/) {}
    /// The end of each physics step (the view notes what the step moved).
    virtual void stepEnds() {}
    /// Frame step 8, after the components' onAfterFrame (cameras and visibility).
    virtual void frameEnds() {}
};

}  // namespace platform
