/*
 * Makes two small round pictures in code, a disc and a glow, and uploads each as a texture while
 * keeping its pixels. Particles are then gathered as tinted squares in a mesh the caller owns, to
 * be drawn with one of those textures. The textures belong to the renderer given at construction,
 * so this object has to go before that renderer does.
 */
#include "app/draw/Dots.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr int kSize = 64;

/// White pixels whose alpha at each is `alphaAt(distance from the centre / radius)`.
template <class AlphaAt>
SDL_Surface* makeRound(AlphaAt alphaAt) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    const float half = 0.5f * static_cast<float>(kSize);
    for (int y = 0; y < kSize; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < kSize; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - half, static_cast<float>(y) + 0.5f - half);
            // Corner pixels lie farther out than the radius and would come out negative, so the
            // clamp makes them clear.
            const float a = std::clamp(alphaAt(d / half, half), 0.0f, 1.0f);
            row[x] = SDL_MapRGBA(surface->format, 255, 255, 255, static_cast<Uint8>(std::lround(a * 255.0f)));
        }
    }
    return surface;
}

SDL_Texture* textureOf(SDL_Renderer* renderer, SDL_Surface* pixels) {
    SDL_Texture* texture = pixels ? SDL_CreateTextureFromSurface(renderer, pixels) : nullptr;
    if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

}  // namespace

Dots::Dots(SDL_Renderer* renderer) : renderer_(renderer) {
    remake();
}

Dots::~Dots() {
    release();
}

void Dots::release() {
    if (disc_) SDL_DestroyTexture(disc_);
    if (glow_) SDL_DestroyTexture(glow_);
    disc_ = glow_ = nullptr;
    // SDL ignores a null surface, so this also works before the first make and after a failed one.
    SDL_FreeSurface(discPixels_);
    SDL_FreeSurface(glowPixels_);
    discPixels_ = glowPixels_ = nullptr;
}

void Dots::remake() {
    // The old textures and pixels go first, or making them again would leak them.
    release();
    // The disc's rim fades over one texture pixel, so that it stays round when stretched.
    discPixels_ = makeRound([](float r, float half) { return (1.0f - r) * half + 0.5f; });
    glowPixels_ = makeRound([](float r, float) { return 1.0f - r; });
    disc_ = textureOf(renderer_, discPixels_);
    glow_ = textureOf(renderer_, glowPixels_);
}

void Dots::add(Mesh& mesh, Vec2 center, float radius, const Color& color) {
    const int first = static_cast<int>(mesh.vertices.size());
    MeshVertex v = vertexAt(center, color);
    const Vec2 corners[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (const Vec2& c : corners) {
        v.position = center + c * radius;
        // Maps the corner from -1..1 to texture coordinates 0..1: (-1, 1) becomes (0, 1).
        v.uv = (c + Vec2(1.0f)) * 0.5f;
        mesh.vertices.push_back(v);
    }
    // Indices count from the vertices already in the mesh, so dots can share it.
    for (int i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(first + i);
}

}  // namespace app
