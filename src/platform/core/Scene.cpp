#include "platform/core/Scene.h"

#include <string>

namespace platform {

Scene::Scene(Engine& engine, const Time& time, AudioMixer& audio, std::string name, int buildIndex)
    : engine_(engine),
      audio_(audio),
      name_(std::move(name)),
      buildIndex_(buildIndex),
      sequences_(time),
      tweens_(time) {}

Scene::~Scene() {
    destroyAll();
    running_.clear();
    startQueue_.clear();
    roots_.clear();
    // The systems go last, newest first, once no object is left to call them.
    while (!systems_.empty()) systems_.pop_back();
}

SceneObject& Scene::createObject(std::string objectName, SceneObject* parent) {
    return attach(std::make_unique<SceneObject>(*this, std::move(objectName)), parent);
}

SceneObject& Scene::attach(std::unique_ptr<SceneObject> object, SceneObject* parent) {
    object->parent_ = parent;
    auto& list = parent ? parent->children_ : roots_;
    list.push_back(std::move(object));
    SceneObject& placed = *list.back();
    placed.passUiUp();
    // While the scene loads, its objects are all created together when the load ends.
    if (!loading_ && (!parent || parent->live_)) {
        placed.makeLive();
        placed.refreshActive(true);
    }
    return placed;
}

SceneObject& Scene::copyOf(const Template& source, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, source.name());
    source.build(*object);
    return attach(std::move(object), parent);
}

SceneObject& Scene::copyOf(const Template& source, Vec3 position, Quat rotation, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, source.name());
    source.build(*object);
    // Place before the copy goes live, so its creation hooks already see where it stands.
    object->parent_ = parent;
    object->setPosition(position);
    object->setRotation(rotation);
    return attach(std::move(object), parent);
}

SceneObject* Scene::find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    SceneObject* found = nullptr;
    for (const auto& root : roots_)
        if (root->alive() && root->name == head) {
            found = root.get();
            break;
        }
    while (found && slash != std::string_view::npos) {
        path = path.substr(slash + 1);
        slash = path.find('/');
        found = found->findChild(path.substr(0, slash));
    }
    return found;
}

namespace {
SceneObject* firstTagged(SceneObject& object, std::string_view tag) {
    if (!object.alive()) return nullptr;
    if (object.tag == tag) return &object;
    for (std::size_t i = 0; i < object.childCount(); ++i)
        if (SceneObject* found = firstTagged(object.child(i), tag)) return found;
    return nullptr;
}
}  // namespace

SceneObject* Scene::findTagged(std::string_view tag) const {
    for (const auto& root : roots_)
        if (SceneObject* found = firstTagged(*root, tag)) return found;
    return nullptr;
}

void Scene::load(const std::function<void(Scene&)>& build) {
    loading_ = true;
    try {
        build(*this);
    } catch (...) {
        loading_ = false;
        throw;
    }
    loading_ = false;
    // Every object exists now; create them all, top to bottom, before any scene start runs.
    const std::size_t n = roots_.size();
    for (std::size_t i = 0; i < n; ++i) {
        roots_[i]->makeLive();
        roots_[i]->refreshActive(true);
    }
}

void Scene::registerCreated(Component& component) {
    if (component.framed_) running_.push_back(&component);
}

void Scene::queueStart(Component& component) {
    if (component.startQueued_) return;
    component.startQueued_ = true;
    startQueue_.push_back(&component);
}

void Scene::runPendingStarts() {
    // Starts may create objects whose starts are queued in turn; those run in this same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        c->startQueued_ = false;
        if (c->started_ || !c->isEnabledInScene()) continue;  // queued again when switched on
        c->started_ = true;
        guarded(c, "onSceneStart", [&] { c->onSceneStart(); });
    }
    startQueue_.clear();
}

void Scene::removeDestroyed() {
    if (!hasDestroyed_) return;
    hasDestroyed_ = false;
    auto dead = [](const Component* c) { return !c->alive(); };
    std::erase_if(running_, dead);
    std::erase_if(startQueue_, dead);
    std::erase_if(roots_, [](const std::unique_ptr<SceneObject>& o) { return !o->alive(); });
    for (auto& root : roots_) {
        root->removeDeadComponents();
        root->removeDeadChildren();
    }
}

void Scene::destroyAll() {
    for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->destroy();
    removeDestroyed();
}

}  // namespace platform
