/*
 * Keeps an object's place in the tree, its transform and the life of its components. Each object
 * caches whether it is active; refreshActive works that out again down the tree and runs the
 * switch hooks where it changed. A component is created, switched on and queued for its start, and
 * flags record the steps already taken. World placement is not stored but computed through the
 * parents at each call.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <atomic>

#include "platform/core/HookGuard.h"
#include "platform/core/SequenceRunner.h"

namespace platform {

SceneObject::SceneObject(ObjectHost& host, std::string objectName)
    : name(std::move(objectName)), host_(&host) {}

SceneObject::~SceneObject() = default;

namespace {
std::atomic<std::uint64_t> layerChangeCount{0};
}  // namespace

// The counter is shared by all objects, so a reader can compare it with the value it last saw. It
// moves only when a live object's clamped layer differs: going from 0 to -3 ends at 0 and counts
// nothing.
void SceneObject::setLayer(int layer) {
    const int was = layer_;
    layer_ = std::clamp(layer, 0, kLayerCount - 1);
    if (live_ && layer_ != was) layerChangeCount.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t SceneObject::layerChanges() {
    return layerChangeCount.load(std::memory_order_relaxed);
}

// ---- activation ----

void SceneObject::setSwitchedOn(bool active) {
    if (switchedOn_ == active || !alive()) return;
    switchedOn_ = active;
    refreshActive(true);
}

// Stops at an object whose state stays the same, since its children's state depends on it. A
// switched-on child of an inactive parent therefore gets no hooks until the parent turns active.
void SceneObject::refreshActive(bool notify) {
    const bool parentActive = parent_ ? parent_->activeInScene_ : true;
    const bool now = live_ && alive() && switchedOn_ && parentActive;
    if (now == activeInScene_) return;
    activeInScene_ = now;
    if (notify) {
        // Components of this object first, then the children in order (depth first).
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (now)
                activateComponent(c);
            else
                deactivateComponent(c);
            if (activeInScene_ != now) return;  // a hook flipped us back; that call finished the job
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(notify);
}

// onCreate runs once, even for a disabled component; onSwitchOn and the queued start need it
// enabled. Each flag is set before its hook, so a hook that switches the object again does not
// repeat it.
void SceneObject::activateComponent(Component& c) {
    if (!c.alive() || !activeInScene_) return;
    if (!c.created_) {
        c.created_ = true;
        host_->registerCreated(c);
        guarded(&c, "onCreate", [&] { c.onCreate(); });
        if (!c.alive() || !activeInScene_) return;
    }
    if (c.enabled_ && !c.enableNotified_) {
        c.enableNotified_ = true;
        guarded(&c, "onSwitchOn", [&] { c.onSwitchOn(); });
    }
    if (c.enabled_ && !c.started_ && c.alive()) host_->queueStart(c);
}

void SceneObject::deactivateComponent(Component& c) {
    if (!c.created_) return;
    host_->sequences().stopAllOf(c);
    if (c.enableNotified_) {
        c.enableNotified_ = false;
        guarded(&c, "onSwitchOff", [&] { c.onSwitchOff(); });
    }
}

void SceneObject::makeLive() {
    live_ = true;
    for (auto& child : children_) child->makeLive();
}

// ---- hierarchy ----

SceneObject* SceneObject::findChild(std::string_view childName) const {
    for (const auto& child : children_)
        if (child->alive() && child->name == childName) return child.get();
    return nullptr;
}

SceneObject& SceneObject::createChild(std::string childName) {
    auto child = std::make_unique<SceneObject>(*host_, std::move(childName));
    // A new child has no components, so there is no hook to run and no UI mark to pass up; it goes
    // live with its parent.
    if (!live_) {
        child->parent_ = this;
        children_.push_back(std::move(child));
        return *children_.back();
    }
    return host_->attach(std::move(child), this);
}

void SceneObject::setParent(SceneObject* newParent) {
    if (newParent == parent_ || newParent == this) return;
    for (SceneObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read before parent_ changes, since both are computed through it. The local scale is left
    // alone, so the world scale may change under the new parent.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    std::unique_ptr<SceneObject> self;
    auto& from = parent_ ? parent_->children_ : host_->topLevel();
    for (auto& slot : from)
        if (slot.get() == this) self = std::move(slot);
    std::erase(from, nullptr);
    parent_ = newParent;
    (newParent ? newParent->children_ : host_->topLevel()).push_back(std::move(self));
    passUiUp();
    setPosition(worldPosition);
    setRotation(worldRotation);
    refreshActive(true);
}

void SceneObject::passUiUp() {
    if (!mayHoldUi_) return;
    // Stops at the first marked ancestor, as marking it also marked those above it.
    for (SceneObject* p = parent_; p && !p->mayHoldUi_; p = p->parent_) p->mayHoldUi_ = true;
}

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name : name;
}

// ---- transform ----

Vec3 SceneObject::position() const {
    if (!parent_) return localPosition;
    // Scale first, then rotation, then offset: under an unrotated parent at x 10 with scale 2,
    // local x 1 gives 12.
    return parent_->position() + parent_->rotation() * (parent_->worldScale() * localPosition);
}

void SceneObject::setPosition(Vec3 world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    Vec3 scale = parent_->worldScale();
    Vec3 local = glm::inverse(parent_->rotation()) * (world - parent_->position());
    // Undoes position() in reverse order: world x 12 gives (12 - 10) / 2 = 1. On an axis with zero
    // scale the local value has no effect, so 0 is stored rather than dividing by zero.
    localPosition = Vec3(scale.x != 0 ? local.x / scale.x : 0, scale.y != 0 ? local.y / scale.y : 0,
                         scale.z != 0 ? local.z / scale.z : 0);
}

Quat SceneObject::rotation() const {
    return parent_ ? parent_->rotation() * localRotation : localRotation;
}

void SceneObject::setRotation(Quat world) {
    world = normalizedRotation(world);
    localRotation = parent_ ? normalizedRotation(glm::inverse(parent_->rotation()) * world) : world;
}

Vec3 SceneObject::worldScale() const {
    return parent_ ? parent_->worldScale() * localScale : localScale;
}

// ---- components ----

void SceneObject::addComponentImpl(std::unique_ptr<Component> component) {
    component->object_ = this;
    if (component->isUiElement_) {
        mayHoldUi_ = true;
        passUiUp();
    }
    components_.push_back(std::move(component));
    // On an inactive object the component waits, not yet created, until refreshActive turns the
    // object on.
    if (live_ && activeInScene_) activateComponent(*components_.back());
}

void SceneObject::destroy() {
    if (!alive()) return;
    markDestroyed();
    host_->noteDestroyed();
}

void SceneObject::markDestroyed() {
    const bool wasActive = activeInScene_;
    // Cleared first, so the hooks below see the object as inactive and activateComponent returns
    // early.
    activeInScene_ = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.alive()) continue;
        if (wasActive) deactivateComponent(c);
        // Still needed here: deactivateComponent is skipped on an inactive object, and it stops
        // sequences before onSwitchOff, which may start another.
        host_->sequences().stopAllOf(c);
        c.markDead();
        if (c.created_) guarded(&c, "onDestroy", [&] { c.onDestroy(); });
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->markDestroyed();
    markDead();
}

void SceneObject::removeDeadComponents() {
    std::erase_if(components_, [](const std::unique_ptr<Component>& c) { return !c->alive(); });
}

void SceneObject::removeDeadChildren() {
    // A dead child takes its whole subtree with it; only the survivors are searched further.
    std::erase_if(children_, [](const std::unique_ptr<SceneObject>& c) { return !c->alive(); });
    for (auto& child : children_) {
        child->removeDeadComponents();
        child->removeDeadChildren();
    }
}

// ---- Component ----

Scene& Component::scene() const {
    return object_->host_->scene();
}
Engine& Component::engine() const {
    return object_->host_->engine();
}

std::string Component::describe() const {
    std::string where(typeName());
    if (object_) where += " on '" + object_->path() + "'";
    return where;
}

bool Component::isOnActiveObject() const {
    return object_ && object_->activeInScene_;
}

bool Component::isEnabledInScene() const {
    return enabled_ && alive() && object_ && object_->activeInScene_;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on || !alive()) return;
    enabled_ = on;
    // On an inactive object only the flag changes; activateComponent reads it when the object
    // turns on.
    if (!object_ || !object_->live_ || !object_->activeInScene_ || !created_) return;
    if (on) {
        object_->activateComponent(*this);
    } else if (enableNotified_) {
        // Unlike deactivateComponent, this path does not stop the component's sequences.
        enableNotified_ = false;
        guarded(this, "onSwitchOff", [&] { onSwitchOff(); });
    }
}

void Component::destroy() {
    if (!alive()) return;
    if (object_->activeInScene_) object_->deactivateComponent(*this);
    object_->host_->sequences().stopAllOf(*this);
    // Marked before onDestroy, so a destroy() call from inside the hook returns at once.
    markDead();
    if (created_) guarded(this, "onDestroy", [&] { onDestroy(); });
    object_->host_->noteDestroyed();
}

SequenceHandle Component::startSequence(Sequence sequence) {
    return object_->host_->sequences().start(*this, std::move(sequence));
}

void Component::stopSequence(SequenceHandle handle) {
    object_->host_->sequences().stop(handle);
}

void Component::stopAllSequences() {
    object_->host_->sequences().stopAllOf(*this);
}

}  // namespace platform
