#pragma once
// A component: a piece of behaviour on a scene object. The engine calls its hooks; every rule of
// the game lives in components.
//
// Lifecycle, in the order the engine guarantees:
//   onCreate      when its object is first active in the scene (for a loaded scene: after every
//                 object of the scene exists, before any onSceneStart), even when switched off;
//   onSwitchOn      after onCreate and whenever it is switched on while its object is active;
//   onSceneStart  once, before its first onFrame or onPhysicsStep, at the first point it is both
//                 switched on and on an active object (a component switched off in another's
//                 onCreate gets it when it is first switched on);
//   onPhysicsStep each fixed physics step; onFrame each frame; onAfterFrame after the frame's
//                 sequences and tweens;
//   onTriggerContact, onEnterView, onLeaveView from physics and the camera;
//   onSwitchOff     when switched off or its object deactivated; onDestroy when it is destroyed.
#include <string>
#include <string_view>

#include "platform/core/Fields.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

namespace platform {

class SceneObject;
class Scene;
class Engine;
class Collider;
class OperationVisitor;

/// Declares a component's type name, used in scene files and messages.
#define QUORVANE_COMPONENT(Name)                         \
    static constexpr std::string_view kTypeName = #Name; \
    std::string_view typeName() const override {         \
        return kTypeName;                                \
    }

/// Its out-of-line members live in SceneObject.cpp, beside the object's, whose state they read.
class Component : public Lifetime {
  public:
    virtual ~Component() = default;

    virtual std::string_view typeName() const = 0;

    /// The scene-data fields of this type; see Fields.h.
    virtual void fields(FieldVisitor&) {}
    /// The operations that scene data may call by name (control bindings); see Operations.h.
    virtual void operations(OperationVisitor&) {}

    SceneObject& object() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;

    /// "Type on 'Object/Path'", for messages.
    std::string describe() const;
    /// Its object is active in the running scene (the component itself may be switched off).
    bool isOnActiveObject() const;

    bool enabled() const { return enabled_; }
    /// Switches the component on or off. Off, it gets no frame, step, contact or visibility hooks;
    /// its running sequences go on.
    void setEnabled(bool on);
    /// Switched on, on an object that is active in the hierarchy, and not destroyed.
    bool isEnabledInScene() const;

    /// Removes the component at the end of the frame; from now on handles to it read none.
    void destroy();

    // Timed sequences owned by this component. The first step runs at once, inside this call.
    SequenceHandle startSequence(Sequence sequence);
    void stopSequence(SequenceHandle handle);
    void stopAllSequences();

    // Hooks.
    virtual void onCreate() {}
    virtual void onSwitchOn() {}
    virtual void onSceneStart() {}
    virtual void onPhysicsStep(float /*dt*/) {}
    virtual void onFrame(float /*dt*/) {}
    virtual void onAfterFrame() {}
    /// `other` is nullptr when the other collider was destroyed earlier in the same step.
    virtual void onTriggerContact(Collider* /*other*/) {}
    virtual void onEnterView() {}
    virtual void onLeaveView() {}
    virtual void onSwitchOff() {}
    virtual void onDestroy() {}
    /// The component's object is a copy made ahead (Scene::makeCopiesAhead), built but not created:
    /// the place to set up now the storage that its creation and first steps would (lists sized
    /// from its fields), so that taking the copy in play makes no heap call. What the component
    /// does must not depend on whether this ran.
    virtual void onMadeAhead() {}

  protected:
    /// For engine components that override none of onPhysicsStep, onFrame and onAfterFrame (the
    /// colliders, the rigid body): the frame loop then never visits them, which matters in a
    /// field of a thousand blocks.
    void takeNoFrameHooks() { framed_ = false; }
    /// For the UI's rectangle: its object and every ancestor then hold UI (SceneObject::mayHoldUi).
    void markAsUiElement() { isUiElement_ = true; }

  private:
    friend class SceneObject;
    friend class Scene;
    friend class SequenceRunner;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enableNotified_ = false;  // onSwitchOn has run without a matching onSwitchOff
    bool framed_ = true;           // visited by the frame's per-step and per-frame hooks
    bool isUiElement_ = false;
    int runningSequences_ = 0;
};

}  // namespace platform
