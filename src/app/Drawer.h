#pragma once
// Draws one frame of the running scene: the star field, the world through the follow camera
// (sprites as vector shapes, trails and particles with additive glow), then the UI in screen
// space: images, panels at their alpha, buttons pressed or disabled, toggles, the joystick and
// text, and the ring of the keys' focus. The same code draws into a window and onto the headless surface.
#include <cstdint>
#include <string>
#include <vector>

#include "app/Canvas.h"
#include "app/Mesh.h"
#include "app/StarField.h"
#include "app/TextCache.h"

namespace platform {
class Engine;
class SceneObject;
class UiSystem;
class UiControl;
class Renderer;
class SpriteRenderer;
class ParticleSystem;
class TrailRenderer;
struct QualityPreset;
struct Rect;
}  // namespace platform

namespace app {

class Drawer {
  public:
    /// The colour behind the stars.
    static constexpr Color kBackground{0.02f, 0.02f, 0.06f, 1.0f};

    /// Draws with `canvas`; `text` may be nullptr (no font: labels are left out).
    Drawer(Canvas& canvas, TextCache* text);

    /// Draws the engine's running scene. Does not present.
    void draw(platform::Engine& engine);

  private:
    void drawWorld(platform::Engine& engine);
    void drawSprite(const platform::SpriteRenderer& sprite, const WorldView& view);
    void drawParticles(const platform::ParticleSystem& system, const WorldView& view,
                       const platform::QualityPreset& quality);
    void drawTrail(const platform::TrailRenderer& trail, const WorldView& view,
                   const platform::QualityPreset& quality);
    /// Draws what has gathered: the solid shapes, then the glow over them.
    void flushWorld();
    void drawUi(platform::Engine& engine);
    void drawElement(const platform::UiSystem& ui, platform::SceneObject& object);
    /// The ring round the control that has the keys' and gamepad's focus.
    void drawFocus(const platform::UiSystem& ui, const platform::UiControl& control);
    void drawText(const platform::UiSystem& ui, platform::SceneObject& object, const platform::Rect& box,
                  float alpha);
    /// Sends the mesh to the canvas and empties it.
    void flush(Mesh& mesh, Blend blend);

    Canvas& canvas_;
    TextCache* text_;
    StarField stars_;
    // Reused every frame: drawing makes no allocation once they have grown.
    Mesh solid_;
    Mesh glow_;
    std::vector<platform::SceneObject*> elements_;
    std::vector<std::pair<int, std::size_t>> order_;  // (sorting order, index): the world's draw order
    std::vector<Vec2> trailPoints_;
    std::vector<float> trailWidths_;
    std::vector<Color> trailColors_;
};

}  // namespace app
