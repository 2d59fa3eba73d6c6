#pragma once
// UI pictures (the joystick's discs, round buttons, icons, plain panels) drawn once into textures
// at the size and in the colours they are shown, then only copied: a blended shape costs the
// software renderer a surface per triangle every frame, a plain copy one fast blit. Textures are
// kept by shape, size, colour and the veils over them; those not shown for a while are dropped,
// so a fading control leaves only its last few steps behind.
#include <SDL.h>

#include <cstdint>
#include <unordered_map>

#include "app/draw/ColorFold.h"
#include "app/draw/Mesh.h"
#include "app/draw/Shapes.h"
#include "app/draw/TextureCache.h"

namespace app {

class PictureCache {
  public:
    /// Frames a texture stays cached without being shown.
    static constexpr std::uint64_t kKeepFrames = 60;

    explicit PictureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

    /// A picture ready to copy as it is: a texture, or for a canvas that draws itself, the
    /// picture's pixels with their colours multiplied by their alpha.
    using Picture = CachedTexture;

    /// Makes pictures as pixels from now on, instead of textures (for the offscreen canvas).
    void keepPixels(bool keep) { keepPixels_ = keep; }
    /// `shape` tinted `color`, `width` x `height` pixels, as it looks under `fold`; nullptr when
    /// it cannot be made (then draw the shape as triangles).
    const Picture* get(const Shape& shape, int width, int height, const Color& color, const ColorFold& fold);
    /// Ends a frame: drops textures not shown for kKeepFrames frames.
    void endFrame() { entries_.endFrame(); }
    /// Drops every texture (the renderer lost what was drawn into them).
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    /// Textures made since the cache was created (tests see that a steady picture is made once).
    std::uint64_t texturesMade() const { return entries_.texturesMade(); }

  private:
    struct Key {
        const Shape* shape;
        int width, height;
        std::uint32_t rgba;
        std::uint32_t foldScale;
        std::uint32_t foldAdd;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.shape) ^
                   (static_cast<std::size_t>(k.width) * 0x9E3779B97F4A7C15ull) ^
                   (static_cast<std::size_t>(k.height) << 16) ^ (static_cast<std::size_t>(k.rgba) << 24) ^
                   (static_cast<std::size_t>(k.foldScale) * 31) ^ (static_cast<std::size_t>(k.foldAdd) << 8);
        }
    };
    Picture make(const Shape& shape, int width, int height, const Color& color, const ColorFold& fold);

    SDL_Renderer* renderer_;
    TextureCache<Key, KeyHash> entries_{kKeepFrames};
    Mesh scratch_;
    bool keepPixels_ = false;
};

}  // namespace app
