/*
 * Keeps the scene's renderers and cameras, advances them once per frame and tells objects when
 * they come into or go out of view. Renderers join on creation and leave on destruction, which can
 * happen while update walks the lists, so a removal then leaves a null slot that the walks skip
 * until compact drops it. Around a physics step, beginStep and endStep note the motion that
 * drawnPosition and drawnRotation later spread over frames.
 */
#include "platform/view/View.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace platform {

// ---- renderers ----

void Renderer::onCreate() {
    creationNumber_ = scene().system<platform::ViewSystem>().addRenderer(*this);
}

void Renderer::onSwitchOn() {
    motion_.reset();
}

void Renderer::onDestroy() {
    scene().system<platform::ViewSystem>().removeRenderer(*this);
}

Vec3 Renderer::drawnPosition() const {
    return motion_.drawnPosition(object(), engine().time().stepFraction);
}

Quat Renderer::drawnRotation() const {
    return motion_.drawnRotation(object(), engine().time().stepFraction);
}

// ---- registration ----

std::uint32_t ViewSystem::addRenderer(Renderer& renderer) {
    renderers_.push_back(&renderer);
    // Numbers start at 0 and are not given out again after a removal, so they can differ from the
    // place in the list.
    return created_++;
}

void ViewSystem::removeRenderer(Renderer& renderer) {
    auto found = std::find(renderers_.begin(), renderers_.end(), &renderer);
    if (found == renderers_.end()) return;
    if (updating_)
        *found = nullptr;  // the walk in progress must not shift under its index
    else
        renderers_.erase(found);
}

void ViewSystem::addCamera(ViewCamera& camera) {
    cameras_.push_back(&camera);
}

void ViewSystem::removeCamera(ViewCamera& camera) {
    auto found = std::find(cameras_.begin(), cameras_.end(), &camera);
    if (found == cameras_.end()) return;
    if (updating_)
        *found = nullptr;
    else
        cameras_.erase(found);
}

void ViewSystem::compact() {
    std::erase(renderers_, nullptr);
    std::erase(cameras_, nullptr);
}

ViewCamera* ViewSystem::mainCamera() const {
    for (ViewCamera* camera : cameras_)
        if (camera && camera->isEnabledInScene()) return camera;
    return nullptr;
}

// ---- motion between physics steps ----

void ViewSystem::beginStep() {
    for (Renderer* r : renderers_)
        if (r && r->isEnabledInScene()) r->motion_.beginStep(r->object());
    for (ViewCamera* camera : cameras_)
        if (camera && camera->isEnabledInScene()) camera->beginStep();
}

void ViewSystem::endStep() {
    // Renderers made or switched on during the step have no motion to show.
    for (Renderer* r : renderers_)
        if (r && r->isEnabledInScene()) r->motion_.endStep(r->object());
    for (ViewCamera* camera : cameras_)
        if (camera && camera->isEnabledInScene()) camera->endStep();
}

// ---- the frame's update ----

bool ViewSystem::seenByAnyCamera(const Renderer& renderer) const {
    // Switching off a renderer that was visible thus counts as leaving the view, and the next
    // update raises the hook for it.
    if (!renderer.isEnabledInScene()) return false;
    std::optional<WorldRect> covered = renderer.bounds();
    if (!covered) return false;
    for (ViewCamera* camera : cameras_)
        if (camera && camera->isEnabledInScene() && camera->viewRect().overlaps(*covered)) return true;
    return false;
}

namespace {
void notifyObject(SceneObject& object, bool visible) {
    const std::size_t n = object.componentCount();
    for (std::size_t i = 0; i < n; ++i) {
        Component& component = object.component(i);
        // On an inactive object no component passes this test, so its change of visibility is
        // recorded but no hook hears of it.
        if (!component.isEnabledInScene()) continue;
        if (visible)
            guarded(&component, "onEnterView", [&] { component.onEnterView(); });
        else
            guarded(&component, "onLeaveView", [&] { component.onLeaveView(); });
    }
}
}  // namespace

void ViewSystem::update() {
    const float dt = scene_.engine().time().frameSeconds;
    updating_ = true;
    // Cameras go first and renderers second, so visibility is judged on this frame's views and
    // bounds. Walking by index with the size read afresh lets either list grow meanwhile.
    for (std::size_t i = 0; i < cameras_.size(); ++i)
        if (ViewCamera* camera = cameras_[i]; camera && camera->isEnabledInScene())
            guarded(camera, "camera", [&] { camera->advance(dt); });
    for (std::size_t i = 0; i < renderers_.size(); ++i)
        if (Renderer* r = renderers_[i]; r && r->isEnabledInScene())
            guarded(r, "renderer", [&] { r->advance(dt); });

    // Hooks may create or destroy renderers; those made during the walk are judged next frame.
    const std::size_t n = renderers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Renderer* r = renderers_[i];
        if (!r) continue;
        const bool seen = seenByAnyCamera(*r);
        // One flag covers all cameras: passing from one camera's view straight into another's
        // raises nothing.
        if (seen == r->visible_) continue;
        // Stored before the hooks run, because a hook may destroy this renderer; it is not touched
        // after them.
        r->visible_ = seen;
        notifyObject(r->object(), seen);
    }
    updating_ = false;
    compact();
}

}  // namespace platform
