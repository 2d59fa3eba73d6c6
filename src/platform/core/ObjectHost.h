#pragma once
// What a scene object and its components ask of the scene that holds them: the scene implements
// it, so the object model needs no knowledge of the scene, which builds on the objects.
#include <memory>
#include <vector>

namespace platform {

class Component;
class Engine;
class Scene;
class SceneObject;
class SequenceRunner;

class ObjectHost {
  public:
    virtual Scene& scene() = 0;
    virtual Engine& engine() const = 0;
    virtual SequenceRunner& sequences() = 0;
    /// A component created on an active object: it joins the frame hooks (if it takes them).
    virtual void registerCreated(Component& component) = 0;
    /// A switched-on component that has not started: its start runs at the next pending-starts pass.
    virtual void queueStart(Component& component) = 0;
    /// Places a new object under `parent` (top level when nullptr); during play it is live at once.
    virtual SceneObject& attach(std::unique_ptr<SceneObject> object, SceneObject* parent) = 0;
    /// The top-level objects: an object that moves to or from the top level moves in this list.
    virtual std::vector<std::unique_ptr<SceneObject>>& topLevel() = 0;
    /// Something was destroyed: the end of the frame frees it.
    virtual void noteDestroyed() = 0;

  protected:
    ~ObjectHost() = default;
};

}  // namespace platform
