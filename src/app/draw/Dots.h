#pragma once
// Round particles as textured squares: a disc and a soft glow, each drawn once into a small
// texture and stretched over two triangles per particle, instead of a fan of thin triangles.
// Every dot of a frame goes to the renderer in one batch per texture.
#include <SDL.h>

#include "app/draw/Mesh.h"

namespace app {

class Dots {
  public:
    /// Makes the textures on `renderer`; without them (no memory) the meshes draw nothing.
    explicit Dots(SDL_Renderer* renderer);
    /// Makes the textures again (the renderer lost them).
    void remake();
    ~Dots();
    Dots(const Dots&) = delete;
    Dots& operator=(const Dots&) = delete;

    /// A white disc with a soft rim pixel, full colour across.
    SDL_Texture* disc() const { return disc_; }
    /// White fading from the centre to nothing at the rim, as a glow fan does.
    SDL_Texture* glow() const { return glow_; }
    /// The textures' pixels, kept for a canvas that draws meshes itself.
    const SDL_Surface* discPixels() const { return discPixels_; }
    const SDL_Surface* glowPixels() const { return glowPixels_; }

    /// A square of `radius` pixels about `center` that shows a dot texture tinted by `color`.
    static void add(Mesh& mesh, Vec2 center, float radius, const Color& color);

  private:
    void release();

    SDL_Renderer* renderer_;
    SDL_Texture* disc_ = nullptr;
    SDL_Texture* glow_ = nullptr;
    SDL_Surface* discPixels_ = nullptr;
    SDL_Surface* glowPixels_ = nullptr;
};

}  // namespace app
