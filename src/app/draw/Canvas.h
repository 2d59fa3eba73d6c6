#pragma once
// Where a frame is drawn: a real window (resizable, high-DPI aware, vsync) or an offscreen
// surface for headless runs. Both clear, copy textures and draw text with the same SDL renderer
// calls; the offscreen surface draws meshes with its own rasteriser (app/Rasterizer.h), which
// fills the same pixels many times faster than SDL's software renderer, so a headless
// screenshot shows what the window would.
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "app/draw/Mesh.h"

namespace app {

class Canvas {
  public:
    /// A window of `width` x `height` (window coordinates); nullptr with `error` set when no window can
    /// be made (no display, for one). SDL's video subsystem must be initialised.
    static std::unique_ptr<Canvas> openWindow(const std::string& title, int width, int height,
                                              std::string& error);
    /// An offscreen surface of `width` x `height` pixels, drawn by the software renderer. Needs no
    /// display and no SDL initialisation.
    static std::unique_ptr<Canvas> openOffscreen(int width, int height, std::string& error);

    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    /// The window, or nullptr offscreen.
    SDL_Window* window() const { return window_; }
    /// True for the offscreen surface, which draws meshes itself from textures' pixels.
    bool offscreen() const { return surface_ != nullptr; }
    /// Drawable size in pixels (larger than the window's size on a high-DPI screen).
    int width() const;
    int height() const;
    /// Drawable pixels per window coordinate, for mapping mouse positions (1 on ordinary screens).
    Vec2 pixelsPerWindowUnit() const;

    void clear(const Color& color);
    /// Draws the mesh's triangles; an empty mesh draws nothing.
    void drawMesh(const Mesh& mesh, Blend blend);
    /// Draws the mesh's triangles showing `texture`, a white picture with alpha, by their texture
    /// coordinates, tinted by their colours. `pixels` are the texture's own (ARGB8888), for the
    /// offscreen surface to draw from; without them it leaves the mesh to SDL.
    void drawMesh(const Mesh& mesh, Blend blend, SDL_Texture* texture, const SDL_Surface* pixels = nullptr);
    /// Lays pixels whose colours are multiplied by their alpha (ARGB8888) over the offscreen
    /// surface, top left corner at `x`, `y`; does nothing in a window.
    void blendPixels(const SDL_Surface& pixels, int x, int y);
    /// Shows the frame (a window) or does nothing (offscreen).
    void present();

    /// Writes what has been drawn since the last clear to a PNG file. Call before present().
    /// False, with `error` set, when reading the pixels or writing the file fails.
    bool saveScreenshot(const std::string& path, std::string& error) const;
    /// What has been drawn since the last clear, as the bytes of a PNG file, for the caller to
    /// write as it sees fit. Call before present(). Nothing, with `error` set, on a failure.
    std::optional<std::string> screenshotPng(std::string& error) const;

    /// Switches the window between fullscreen (on the desktop's resolution) and windowed.
    void toggleFullscreen();

  private:
    Canvas() = default;
    /// True when meshes go straight into the offscreen surface (not while drawing into a texture).
    bool rastersItself() const;
    /// The frame drawn so far, opaque, as a new surface; nullptr with `error` set on a failure.
    SDL_Surface* readFrame(std::string& error) const;

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace app
