#pragma once
// A scene object: name, tag, layer, active flag, a transform (local and world), an ordered list
// of children and the components that give it behaviour. A scene owns its objects; an object owns
// its components and children.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectHost.h"

namespace platform {

class SceneObject : public Lifetime {
  public:
    std::string name;
    std::string tag;

    int layer() const { return layer_; }
    /// Layers run 0..31; other values are clamped into that range.
    void setLayer(int layer);
    /// How many times a live object's layer has changed so far, in any scene: the physics world
    /// keeps copies of its colliders' layers and reads them again when this moves.
    static std::uint64_t layerChanges();

    Scene& scene() const { return host_->scene(); }

    // Activation.
    bool isSwitchedOn() const { return switchedOn_; }
    /// Active itself and every ancestor active, in a running scene.
    bool isActiveInScene() const { return activeInScene_; }
    void setSwitchedOn(bool active);

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject& child(std::size_t i) const { return *children_[i]; }
    SceneObject* findChild(std::string_view name) const;
    /// A child created here, in this object's state (live or still being built).
    SceneObject& createChild(std::string name);
    /// Moves this object under `parent` (nullptr: the scene's top level), keeping its world placement.
    void setParent(SceneObject* parent);

    // Transform. Local values are relative to the parent; world values to the scene.
    Vec3 localPosition{0.0f};
    Quat localRotation = identityRotation();
    Vec3 localScale{1.0f};

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    /// Sets the world rotation; the quaternion is normalised first.
    void setRotation(Quat world);
    void setLocalRotation(Quat local) { localRotation = normalizedRotation(local); }
    Vec3 worldScale() const;
    Vec3 up() const { return upOf(rotation()); }

    // Components.
    template <class T, class... Args>
    T& addComponent(Args&&... args);

    /// The first live component of type T (a concrete class or an interface), or nullptr.
    template <class T>
    T* findComponent() const;
    template <class T>
    void findComponents(std::vector<T*>& out) const;
    /// This object first, then its descendants depth-first in child order; inactive objects are
    /// skipped unless `includeInactive`.
    template <class T>
    T* findInChildren(bool includeInactive = false) const;
    template <class T>
    void findAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    std::size_t componentCount() const { return components_.size(); }

    /// Whether a UI element (a UiRect) was ever added in this subtree, or a subtree holding one
    /// moved into it: false means the UI's walks can skip the whole subtree (the level's hundreds
    /// of blocks and ships). Never cleared, so it can only err on the side of looking.
    bool mayHoldUi() const { return mayHoldUi_; }
    Component& component(std::size_t i) const { return *components_[i]; }

    /// Destroys this object and its subtree. Handles read none at once; memory goes at frame end.
    void destroy();

    /// "Parent/Child" path from the top of the scene, for messages.
    std::string path() const;

    // Engine side.
    SceneObject(ObjectHost& host, std::string name);
    ~SceneObject();

  private:
    friend class Scene;
    friend class Component;

    void addComponentImpl(std::unique_ptr<Component> component);
    void refreshActive(bool notify);
    void activateComponent(Component& component);
    void deactivateComponent(Component& component);
    void makeLive();
    void markDestroyed();
    void removeDeadChildren();
    void removeDeadComponents();
    /// Marks this object's ancestors as holding UI when it does (after it gained a parent).
    void passUiUp();

    ObjectHost* host_;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool switchedOn_ = true;
    bool activeInScene_ = false;
    bool live_ = false;  // part of the running scene (not a template copy still being built)
    bool mayHoldUi_ = false;
};

// ---- inline definitions ----

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    addComponentImpl(std::move(component));
    return ref;
}

template <class T>
T* SceneObject::findComponent() const {
    for (const auto& c : components_)
        if (c->alive())
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
void SceneObject::findComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (c->alive())
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* SceneObject::findInChildren(bool includeInactive) const {
    if (!alive() || (!includeInactive && !activeInScene_ && live_)) return nullptr;
    if (T* t = findComponent<T>()) return t;
    for (const auto& child : children_)
        if (T* t = child->findInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::findAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!alive() || (!includeInactive && !activeInScene_ && live_)) return;
    findComponents<T>(out);
    for (const auto& child : children_) child->findAllInChildren<T>(out, includeInactive);
}

template <class T>
bool detail::ComponentRefOf<T>::assignFrom(SceneObject& object) {
    T* found = object.findComponent<T>();
    if (!found) return false;
    handle_ = Handle<T>(found);
    return true;
}

template <class T>
bool detail::ComponentRefOf<T>::accepts(const Component& component) const {
    return dynamic_cast<const T*>(&component) != nullptr;
}

}  // namespace platform
