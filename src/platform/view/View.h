#pragma once
// The scene's view: once per frame the cameras move, renderers advance (particles, trails) and
// every renderer whose bounds entered or left the cameras' views raises the became-visible or
// became-invisible hook on the components of its object, once per change. Around each physics
// step it has renderers and the cameras' targets note what the step moved them by. A renderer is
// invisible until first seen; a switched-off renderer, or one on an inactive object, counts as
// invisible. The view knows its members by what this header declares of them (Renderer, the base
// of what is drawn; ViewCamera, what it asks of a camera), never by their own types.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneSystem.h"
#include "platform/view/StepMotion.h"

namespace platform {

class Scene;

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

/// Anything the front end draws in the world (Rendering.h): what the view tracks of it, its
/// bounds for visibility and its motion between physics steps.
class Renderer : public Component {
  public:
    /// Name used when a scene field asks for any renderer.
    static constexpr std::string_view kTypeName = "Renderer";

    /// Higher orders are drawn over lower ones.
    int drawOrder = 0;

    /// True while a camera sees it; false until first seen.
    bool isVisible() const { return visible_; }
    /// What it covers in world units, or nothing when it has nothing to draw.
    virtual std::optional<WorldRect> bounds() const = 0;

    /// Where to draw its object this frame: between the last physics step's start and end, by how
    /// far the frame is past that step. The game's rules read the object's own placement.
    Vec3 drawnPosition() const;
    Quat drawnRotation() const;

    void onCreate() override;
    /// Switched on (a pooled object reused, say): drawn where it is, with no motion from before.
    void onSwitchOn() override;
    void onDestroy() override;

  protected:
    /// Once per frame, before visibility, while switched on: `dt` scaled seconds.
    virtual void advance(float /*dt*/) {}
    /// Creation number of this renderer in its scene.
    std::uint32_t creationNumber() const { return creationNumber_; }

  private:
    friend class ViewSystem;
    bool visible_ = false;
    std::uint32_t creationNumber_ = 0;
    StepMotion motion_;
};

/// What the view asks of a camera: FollowCamera (FollowCamera.h) answers it. A camera joins the
/// view when it is created and leaves when it is destroyed.
class ViewCamera : public Component {
  public:
    /// The view in world units.
    virtual WorldRect viewRect() const = 0;

  protected:
    friend class ViewSystem;
    /// Once per frame, while switched on, before visibility: `dt` scaled seconds.
    virtual void advance(float dt) = 0;
    /// Around each physics step, while switched on: note what it moved the camera's target by.
    virtual void beginStep() = 0;
    virtual void endStep() = 0;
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

    /// The first camera of the scene that is switched on, or nullptr.
    ViewCamera* mainCamera() const;
    /// The renderers of the scene, in creation order (for the front end to draw).
    const std::vector<Renderer*>& renderers() const { return renderers_; }

    // ---- engine side: renderers and cameras enter and leave the view ----
    /// Registers a renderer; returns its creation number in this scene.
    std::uint32_t addRenderer(Renderer& renderer);
    void removeRenderer(Renderer& renderer);
    void addCamera(ViewCamera& camera);
    void removeCamera(ViewCamera& camera);

  private:
    bool seenByAnyCamera(const Renderer& renderer) const;
    void compact();

    Scene& scene_;
    std::vector<Renderer*> renderers_;
    std::vector<ViewCamera*> cameras_;
    std::uint32_t created_ = 0;
    bool updating_ = false;  // removals leave holes while hooks run
};

}  // namespace platform
