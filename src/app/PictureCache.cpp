/*
 * Keeps shapes drawn once into textures, so that asking again for the same shape, size and colours
 * costs a lookup. get() returns a held picture or has make() draw one, and stamps it with the
 * current frame. endFrame() advances that frame count and destroys pictures left unused too long.
 * The cache owns the textures, so a caller must not destroy one or keep it across frames.
 */
#include "app/PictureCache.h"

namespace app {

// The renderer must still exist here: SDL frees a renderer's textures along with it.
PictureCache::~PictureCache() {
    clear();
}

void PictureCache::clear() {
    for (auto& [key, entry] : entries_)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    entries_.clear();
}

namespace {

// Bytes 255, 128, 0, 255 become 0xFF8000FF. Colours that round to the same bytes share a key.
std::uint32_t packed(const Color& c) {
    const MeshVertex bytes = vertexAt(Vec2(0.0f), c);
    return static_cast<std::uint32_t>(bytes.r) << 24 | static_cast<std::uint32_t>(bytes.g) << 16 |
           static_cast<std::uint32_t>(bytes.b) << 8 | bytes.a;
}

}  // namespace

SDL_Texture* PictureCache::get(const Shape& shape, int width, int height, const Color& color,
                               const ColorFold& fold) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
    // A shape is known by its address, not its contents, so it has to stay put and unchanged while
    // its pictures are held.
    const Key key{&shape,
                  width,
                  height,
                  packed(color),
                  packed({fold.scale.r, fold.scale.g, fold.scale.b, 1.0f}),
                  packed({fold.add.r, fold.add.g, fold.add.b, 1.0f})};
    if (auto found = entries_.find(key); found != entries_.end()) {
        found->second.lastUsed = frame_;
        return found->second.texture;
    }
    SDL_Texture* texture = make(shape, width, height, color, fold);
    // A failure is not stored, so the next call tries again.
    if (!texture) return nullptr;
    entries_.emplace(key, Entry{texture, frame_});
    ++made_;
    return texture;
}

SDL_Texture* PictureCache::make(const Shape& shape, int width, int height, const Color& color,
                                const ColorFold& fold) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) return nullptr;
    // Remembered because a picture may be asked for while another target is being drawn to.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, texture) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    // Transparent, then the shape written as it is: its colours with their own alpha, unblended.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    scratch_.clear();
    const Vec2 size(static_cast<float>(width), static_cast<float>(height));
    // The shape's up axis is negated because pixel rows count downwards.
    appendShape(scratch_, shape, {size * 0.5f, Vec2(size.x, 0.0f), Vec2(0.0f, -size.y)}, color);
    if (!fold.isIdentity()) fold.apply(scratch_, Blend::Alpha);
    SDL_RenderGeometry(renderer_, nullptr, reinterpret_cast<const SDL_Vertex*>(scratch_.vertices.data()),
                       static_cast<int>(scratch_.vertices.size()), scratch_.indices.data(),
                       static_cast<int>(scratch_.indices.size()));
    SDL_SetRenderTarget(renderer_, previous);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

void PictureCache::endFrame() {
    ++frame_;
    std::erase_if(entries_, [this](const auto& item) {
        // A picture used in the frame just ended differs by 1 here, as frame_ has already moved
        // on.
        if (frame_ - item.second.lastUsed <= kKeepFrames) return false;
        SDL_DestroyTexture(item.second.texture);
        return true;
    });
}

}  // namespace app
