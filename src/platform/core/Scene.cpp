/*
 * Owns a scene's objects as a tree and takes them from building to freeing. An object is built
 * unattached, placed by attach and then made live, which runs its creation hooks; load holds that
 * last step back until the whole scene is built. Components are registered for the frame walk as
 * they are created and queued for their start hook, which runPendingStarts calls. Destroying only
 * marks objects and components dead; removeDestroyed frees them later, so pointers to them last
 * until then.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <string>

namespace platform {

Scene::Scene(Engine& engine, const Time& time, AudioMixer& audio, std::string name, int buildIndex)
    : engine_(engine),
      audio_(audio),
      name_(std::move(name)),
      buildIndex_(buildIndex),
      sequences_(time),
      tweens_(time) {
    // Room for a level's worth from the start, so that play rarely grows them.
    roots_.reserve(256);
    running_.reserve(2048);
    startQueue_.reserve(256);
}

// destroyAll comes first, so that onDestroy hooks still find the systems. The raw pointers in
// running_ and startQueue_ go before roots_, which owns what they point to.
Scene::~Scene() {
    destroyAll();
    running_.clear();
    startQueue_.clear();
    roots_.clear();
    copiesAhead_.clear();  // never created: their components have no hooks to run
    // The systems go last, newest first, once no object is left to call them.
    while (!systems_.empty()) systems_.pop_back();
}

SceneObject& Scene::createObject(std::string objectName, SceneObject* parent) {
    return attach(std::make_unique<SceneObject>(*this, std::move(objectName)), parent);
}

// Takes ownership and puts the object last among its siblings. makeLive must precede
// refreshActive, which counts an object as active only once it is live. `placed` refers to the
// object and not to its slot, so it holds even when a hook adds siblings and the list grows.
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

// Templates are matched by address, not by content. An entry whose copies are used up stays in the
// list, and further copies are built on the spot.
std::unique_ptr<SceneObject> Scene::freshCopy(const Template& source) {
    for (CopiesAhead& ahead : copiesAhead_)
        if (ahead.source == &source && !ahead.copies.empty()) {
            std::unique_ptr<SceneObject> object = std::move(ahead.copies.back());
            ahead.copies.pop_back();
            return object;
        }
    auto object = std::make_unique<SceneObject>(*this, source.name());
    source.build(*object);
    return object;
}

void Scene::makeCopiesAhead(const Template& source, int count, SceneObject* parent,
                            const std::function<void(SceneObject&)>& eachCopy) {
    if (count <= 0) return;
    auto& placed = parent ? parent->children_ : roots_;
    // Adds to the capacity, not the size, since copies from earlier calls may still wait to be
    // placed: from a capacity of 256, calls for 20 and then 30 copies leave room for at least 306.
    placed.reserve(std::max(placed.capacity(), placed.size()) + static_cast<std::size_t>(count));
    auto found = std::find_if(copiesAhead_.begin(), copiesAhead_.end(),
                              [&](const CopiesAhead& ahead) { return ahead.source == &source; });
    const auto slot = static_cast<std::size_t>(found - copiesAhead_.begin());
    if (found == copiesAhead_.end()) copiesAhead_.push_back(CopiesAhead{&source, {}});
    // Taken from the back: the copies are alike. By index, for `eachCopy` may add templates.
    copiesAhead_[slot].copies.reserve(copiesAhead_[slot].copies.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto object = std::make_unique<SceneObject>(*this, source.name());
        source.build(*object);
        SceneObject& made = *object;
        copiesAhead_[slot].copies.push_back(std::move(object));
        madeAhead(made);
        if (eachCopy) eachCopy(made);
    }
}

void Scene::madeAhead(SceneObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component& c = object.component(i);
        guarded(&c, "onMadeAhead", [&] { c.onMadeAhead(); });
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) madeAhead(object.child(i));
}

int Scene::copiesAhead(const Template& source) const {
    for (const CopiesAhead& ahead : copiesAhead_)
        if (ahead.source == &source) return static_cast<int>(ahead.copies.size());
    return 0;
}

SceneObject& Scene::copyOf(const Template& source, SceneObject* parent) {
    return attach(freshCopy(source), parent);
}

SceneObject& Scene::copyOf(const Template& source, Vec3 position, Quat rotation, SceneObject* parent) {
    std::unique_ptr<SceneObject> object = freshCopy(source);
    // Place before the copy goes live, so its creation hooks already see where it stands.
    object->parent_ = parent;
    object->setPosition(position);
    object->setRotation(rotation);
    return attach(std::move(object), parent);
}

// "A/B/C" gives the head "A", then "B" and "C" are looked up one level further down each; without
// a slash the head is the whole path. Only the first live root named like the head is followed,
// even if a later one has the rest.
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
        // Cleared here too, or objects created after a failed load would wait for a load end that
        // does not come.
        loading_ = false;
        throw;
    }
    loading_ = false;
    // Every object exists now; create them all, top to bottom, before any scene start runs.
    const std::size_t n = roots_.size();
    // Only the roots present now are walked: loading_ is off again, so a root added by a creation
    // hook goes live in attach.
    for (std::size_t i = 0; i < n; ++i) {
        roots_[i]->makeLive();
        roots_[i]->refreshActive(true);
    }
}

void Scene::registerCreated(Component& component) {
    if (component.framed_) running_.push_back(&component);
}

void Scene::queueStart(Component& component) {
    // Keeps a component from standing in the queue twice when it is switched off and on before its
    // start.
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
        // Set before the hook, so that switching off and on inside it does not queue a second
        // start.
        c->started_ = true;
        guarded(c, "onSceneStart", [&] { c->onSceneStart(); });
    }
    startQueue_.clear();
}

void Scene::removeDestroyed() {
    if (!hasDestroyed_) return;
    hasDestroyed_ = false;
    auto dead = [](const Component* c) { return !c->alive(); };
    // The raw pointers go first, while the components still exist to be asked alive(); erasing
    // owners frees them.
    std::erase_if(running_, dead);
    std::erase_if(startQueue_, dead);
    std::erase_if(roots_, [](const std::unique_ptr<SceneObject>& o) { return !o->alive(); });
    for (auto& root : roots_) {
        root->removeDeadComponents();
        root->removeDeadChildren();
    }
}

void Scene::destroyAll() {
    // The size is read anew each round, so a root added by an onDestroy hook is destroyed too.
    for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->destroy();
    removeDestroyed();
}

}  // namespace platform
