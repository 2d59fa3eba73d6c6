#pragma once
// Draws one frame of the running scene: the star field, the world through the follow camera
// (sprites as vector shapes, trails and particles with additive glow), then the UI in screen
// space: images, panels at their alpha, buttons pressed or disabled, toggles, the joystick and
// text, and the ring of the keys' focus; on a screen taller than wide, the notice to turn the
// phone over all of it. The same code draws into a window and onto the headless surface.
#include <cstdint>
#include <string>
#include <vector>

#include "app/draw/Canvas.h"
#include "app/draw/ColorFold.h"
#include "app/draw/Dots.h"
#include "app/draw/Mesh.h"
#include "app/draw/PictureCache.h"
#include "app/draw/StarField.h"
#include "app/draw/TextCache.h"

namespace platform {
class Engine;
class SceneObject;
class UiSystem;
class UiControl;
class Renderer;
class SpriteRenderer;
class Particles;
class Trail;
struct QualityPreset;
struct Rect;
}  // namespace platform

namespace app {

/// Screen rectangles of what waits to be drawn over the solid shapes gathered so far, so that a
/// shape that meets none of them may still join the solid batch: it would lie under them, but
/// they do not cover it. Fewer batches cost less on every renderer.
class PendingAreas {
  public:
    void clear() { count_ = 0; }
    /// Notes a rectangle; past a handful they merge into their bounds.
    void add(Vec2 min, Vec2 max);
    bool meets(Vec2 min, Vec2 max) const;

  private:
    static constexpr int kMost = 16;
    Vec2 mins_[kMost];
    Vec2 maxes_[kMost];
    int count_ = 0;
};

class Drawer {
  public:
    /// The colour behind the stars.
    static constexpr Color kBackground{0.02f, 0.02f, 0.06f, 1.0f};

    /// Draws with `canvas`; `text` may be nullptr (no font: labels are left out).
    Drawer(Canvas& canvas, TextCache* text);

    /// Draws the engine's running scene. Does not present.
    void draw(platform::Engine& engine);
    /// The renderer lost what was drawn into textures (`deviceLost`: every texture): make them again.
    void texturesLost(bool deviceLost);
    const PictureCache& pictures() const { return pictures_; }

  private:
    void drawWorld(platform::Engine& engine);
    void drawSprite(const platform::SpriteRenderer& sprite, const WorldView& view);
    void drawParticles(const platform::Particles& system, const WorldView& view,
                       const platform::QualityPreset& quality);
    void drawTrail(const platform::Trail& trail, const WorldView& view,
                   const platform::QualityPreset& quality);
    /// Draws what has gathered: the solid shapes and round particles, then the glow over them.
    void flushWorld();
    /// Draws what has gathered when what waits to go over the solid shapes meets the rectangle
    /// from `min` to `max`, so that a solid shape there, drawn next, lies over it.
    void flushWorldBeforeSolid(Vec2 min, Vec2 max);
    void drawUi(platform::Engine& engine);
    void drawElement(const platform::UiSystem& ui, platform::SceneObject& object);
    /// Copies `shape` over `box` from the picture cache; false when it has to be drawn as triangles.
    bool copyPicture(const Shape& shape, const platform::Rect& box, const Color& color);
    /// The ring round the control that has the keys' and gamepad's focus.
    void drawFocus(const platform::UiSystem& ui, const platform::UiControl& control);
    void drawText(const platform::UiSystem& ui, platform::SceneObject& object, const platform::Rect& box,
                  float alpha);
    /// White text, tinted: a square of the texture, pixel for pixel, its top left at `at`.
    void drawTextTexture(const TextCache::Entry& entry, Vec2 at, const Color& color);
    /// On a screen taller than wide: the notice to turn the phone, over everything.
    void drawTurnNotice();
    /// Sends the mesh to the canvas, under the veils above it, and empties it.
    void flush(Mesh& mesh, Blend blend, SDL_Texture* texture = nullptr, const SDL_Surface* pixels = nullptr);
    /// Finds the veils among the UI elements, and the fold of them all.
    void findVeils(const platform::UiSystem& ui);
    /// The fold of the veils after UI element `index`.
    ColorFold foldAfter(std::size_t index) const;

    Canvas& canvas_;
    TextCache* text_;
    StarField stars_;
    Dots dots_;
    PictureCache pictures_;
    // Reused every frame: drawing makes no allocation once they have grown.
    Mesh solid_;
    Mesh glow_;
    Mesh discs_;     // round particles, over the solid shapes gathered before them
    Mesh discGlow_;  // their glow, added with the rest of the glow
    Mesh label_;     // the square a label's text is shown on
    PendingAreas pendingDiscs_;
    PendingAreas pendingGlow_;
    std::vector<platform::SceneObject*> elements_;
    std::vector<std::pair<std::size_t, ColorFold>> veils_;  // (element index, what it does)
    ColorFold fold_;                                        // of the veils over what is drawn now
    std::vector<std::pair<int, std::size_t>> order_;        // (sorting order, index): the world's draw order
    std::vector<Vec2> trailPoints_;
    std::vector<float> trailWidths_;
    std::vector<Color> trailColors_;
};

}  // namespace app
