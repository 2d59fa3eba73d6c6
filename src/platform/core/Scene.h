#pragma once
// A loaded scene: its objects, the components' hook order, its sequences and tweens, and the scene
// systems that the engine's rooms add (physics world, UI, view). Loading another scene destroys
// this one whole.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/HookGuard.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectHost.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneSystem.h"
#include "platform/core/SequenceRunner.h"
#include "platform/core/Template.h"
#include "platform/core/Tween.h"

namespace platform {

class AudioMixer;
class Engine;
struct Time;

class Scene final : public ObjectHost {
  public:
    /// Made by the engine, whose clock and mixer the scene's sequences, tweens and sources use.
    Scene(Engine& engine, const Time& time, AudioMixer& audio, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    /// Position in the scene list; -1 for a scene built outside it (tests).
    int buildIndex() const { return buildIndex_; }
    Engine& engine() const override { return engine_; }
    /// The engine's mixer, which every scene's audio sources play through.
    AudioMixer& audio() const { return audio_; }

    /// A new top-level object (or a child of `parent`). While the scene is being loaded it is
    /// created with the rest; during play it is live at once.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);

    /// A copy of `source` as a child of `parent` (top level when nullptr), keeping the template's
    /// own placement as its local placement. Created at once; started before its first step.
    SceneObject& copyOf(const Template& source, SceneObject* parent = nullptr);
    /// A copy of `source` at a world position and rotation, under `parent` (top level when nullptr).
    SceneObject& copyOf(const Template& source, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    /// Builds `count` copies of `source` now and keeps them aside, in no list of the scene and not
    /// created, for the next copyOf calls of `source` to take instead of building one then. A copy
    /// taken is the same as one built at that moment (building draws no number and hands out no
    /// id; creation does, when it is taken), so a scene can make at its start the copies it will
    /// take in play, and play makes no heap call for them. Room is made for them under `parent`
    /// (the top level when nullptr), where they will be placed. `eachCopy` sees every copy made
    /// ahead, for making ahead what that copy will copy in turn.
    void makeCopiesAhead(const Template& source, int count, SceneObject* parent = nullptr,
                         const std::function<void(SceneObject&)>& eachCopy = nullptr);
    /// Copies of `source` made ahead and not taken yet.
    int copiesAhead(const Template& source) const;

    /// The object at a "Top/Child/Grandchild" path, or nullptr.
    SceneObject* find(std::string_view path) const;
    /// The first live object with `tag`, searched depth-first, active or not.
    SceneObject* findTagged(std::string_view tag) const;

    std::size_t rootCount() const { return roots_.size(); }
    SceneObject& root(std::size_t i) const { return *roots_[i]; }

    SequenceRunner& sequences() override { return sequences_; }
    Tweens& tweens() { return tweens_; }
    /// The scene's system of type S (a SceneSystem made from the scene: `S(Scene&)`), made the first
    /// time it is asked for: `scene.system<PhysicsWorld>()`.
    template <class S>
    S& system();
    /// Calls `call` on every system the scene has, in the order they were made (the frame loop).
    template <class F>
    void forEachSystem(F&& call);

    // ---- engine side ----

    /// Builds the scene's objects with `build`, then creates them all (creation hooks) at once.
    void load(const std::function<void(Scene&)>& build);
    /// Runs the scene-start hooks of components waiting for theirs.
    void runPendingStarts();
    /// Calls `hook` on every started, enabled component of an active object, in creation order.
    /// Components added during the walk wait for the next one.
    template <class F>
    void forEachRunning(const char* hookName, F&& hook);
    /// Frees destroyed objects and components (end of frame).
    void removeDestroyed();
    /// Destroys every object (the scene is being replaced).
    void destroyAll();

  private:
    // What the objects ask of their scene (ObjectHost).
    Scene& scene() override { return *this; }
    SceneObject& attach(std::unique_ptr<SceneObject> object, SceneObject* parent) override;
    void registerCreated(Component& component) override;
    void queueStart(Component& component) override;
    std::vector<std::unique_ptr<SceneObject>>& topLevel() override { return roots_; }
    void noteDestroyed() override { hasDestroyed_ = true; }

    Engine& engine_;
    AudioMixer& audio_;
    std::string name_;
    int buildIndex_;
    bool loading_ = false;
    bool hasDestroyed_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Component*> running_;  // created components with frame hooks, in creation order
    std::vector<Component*> startQueue_;
    SequenceRunner sequences_;
    Tweens tweens_;
    struct SystemSlot {
        const std::type_info* type;
        std::unique_ptr<SceneSystem> system;
    };
    std::vector<SystemSlot> systems_;  // a handful: a scan is as fast as any lookup
    struct CopiesAhead {
        const Template* source;
        std::vector<std::unique_ptr<SceneObject>> copies;
    };
    std::vector<CopiesAhead> copiesAhead_;  // a few templates: a scan will do
    /// Tells every component of a copy made ahead (onMadeAhead).
    void madeAhead(SceneObject& object);
    /// A fresh copy of `source`: one made ahead, or one built now.
    std::unique_ptr<SceneObject> freshCopy(const Template& source);
};

template <class S>
S& Scene::system() {
    for (const SystemSlot& slot : systems_)
        if (*slot.type == typeid(S)) return static_cast<S&>(*slot.system);
    auto made = std::make_unique<S>(*this);
    S& ref = *made;
    systems_.push_back({&typeid(S), std::move(made)});
    return ref;
}

template <class F>
void Scene::forEachSystem(F&& call) {
    for (std::size_t i = 0; i < systems_.size(); ++i) call(*systems_[i].system);  // may grow meanwhile
}

template <class F>
void Scene::forEachRunning(const char* hookName, F&& hook) {
    const std::size_t n = running_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = running_[i];
        if (!c || !c->started_ || !c->isEnabledInScene()) continue;
        guarded(c, hookName, [&] { hook(*c); });
    }
}

}  // namespace platform
