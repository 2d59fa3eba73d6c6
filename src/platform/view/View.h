#pragma once
// The scene's view: once per frame the follow cameras move, renderers advance (particles, trails)
// and every renderer whose bounds entered or left the cameras' views raises the became-visible or
// became-invisible hook on the components of its object, once per change. Around each physics
// step it has renderers and the cameras' targets note what the step moved them by. A renderer is invisible
// until first seen; a switched-off renderer, or one on an inactive object, counts as invisible.
#include <cstdint>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SceneSystem.h"

namespace platform {

class Scene;
class Renderer;
class FollowCamera;
class Particles;
class Template;

/// An axis-aligned rectangle in world units.
struct WorldRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};

    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    /// True when the rectangles share any point (touching edges count).
    bool overlaps(const WorldRect& other) const {
        return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y && other.min.y <= max.y;
    }
    /// Grows the rectangle to take in `point`.
    void include(Vec2 point) {
        min = glm::min(min, point);
        max = glm::max(max, point);
    }
};

class ViewSystem final : public SceneSystem {
  public:
    explicit ViewSystem(Scene& scene) : scene_(scene) {}

    /// Moves the follow cameras, advances renderers by the frame's scaled time and raises
    /// became-visible / became-invisible hooks.
    void update();

    /// Around each physics step: renderers and the cameras' targets note what the step moved, so
    /// that frames between steps are drawn part of the way along it (see StepMotion).
    void beginStep();
    void endStep();

    // The frame loop's calls (SceneSystem).
    void stepBegins() override { beginStep(); }
    void stepEnds() override { endStep(); }
    void frameEnds() override { update(); }

    /// The first follow camera of the scene that is switched on, or nullptr.
    FollowCamera* mainCamera() const;
    /// The renderers of the scene, in creation order (for the front end to draw).
    const std::vector<Renderer*>& renderers() const { return renderers_; }

    /// Plays a one-shot effect at `position`: the Particles on the root of a copy of `effect` (a
    /// hit's sparks). A copy whose effect has finished plays again (switched off and on, so that
    /// it starts afresh where it is put), else a new copy is made. The view keeps its effect
    /// copies in the scene (they do not destroy themselves when done), so that effects played many
    /// times a second make no heap call once as many have played at a time before. Returns the
    /// effect played; nullptr when the template has no Particles on its root (its copy stays).
    Particles* playEffect(const Template& effect, Vec3 position);
    /// Makes `count` more idle copies of `effect` for playEffect now (while a scene loads).
    void makeEffectsAhead(const Template& effect, int count);

    // ---- engine side: renderers and cameras enter and leave the view ----
    /// Registers a renderer; returns its creation number in this scene.
    std::uint32_t addRenderer(Renderer& renderer);
    void removeRenderer(Renderer& renderer);
    void addCamera(FollowCamera& camera);
    void removeCamera(FollowCamera& camera);

  private:
    bool seenByAnyCamera(const Renderer& renderer) const;
    void compact();
    struct EffectCopies {
        const Template* source;
        std::vector<Handle<Particles>> copies;
    };
    EffectCopies& effectCopies(const Template& effect);
    /// A new copy of `effect` kept for playEffect, idle at `position`; nullptr without Particles.
    Particles* addEffectCopy(EffectCopies& list, const Template& effect, Vec3 position);

    Scene& scene_;
    std::vector<Renderer*> renderers_;
    std::vector<FollowCamera*> cameras_;
    std::vector<EffectCopies> effects_;
    std::uint32_t created_ = 0;
    bool updating_ = false;  // removals leave holes while hooks run
};

}  // namespace platform
