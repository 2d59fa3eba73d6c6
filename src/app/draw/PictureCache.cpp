/*
 * Draws a shape once at a given size and colour, with the veils' fold already mixed in, and hands
 * back the stored result whenever the same request returns. A lookup that misses makes the picture
 * either as a surface filled by the rasterizer or as a texture rendered through SDL. Both ways
 * build their triangles in one scratch mesh.
 */
#include "app/draw/PictureCache.h"

#include "app/draw/Rasterizer.h"

namespace app {

namespace {

std::uint32_t packed(const Color& c) {
    const MeshVertex bytes = vertexAt(Vec2(0.0f), c);
    return static_cast<std::uint32_t>(bytes.r) << 24 | static_cast<std::uint32_t>(bytes.g) << 16 |
           static_cast<std::uint32_t>(bytes.b) << 8 | bytes.a;
}

}  // namespace

const PictureCache::Picture* PictureCache::get(const Shape& shape, int width, int height, const Color& color,
                                               const ColorFold& fold) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
    // The shape is known by its address, not its contents, so it must stay in place and unchanged
    // while cached. Colours are compared as bytes: red 0.500 and 0.501 both become 128 and share a
    // picture.
    const Key key{&shape,
                  width,
                  height,
                  packed(color),
                  packed({fold.scale.r, fold.scale.g, fold.scale.b, 1.0f}),
                  packed({fold.add.r, fold.add.g, fold.add.b, 1.0f})};
    if (const Picture* found = entries_.find(key)) return found;
    const Picture picture = make(shape, width, height, color, fold);
    // A failure is not stored, so the next request tries again.
    if (!picture.texture && !picture.pixels) return nullptr;
    return &entries_.add(key, picture);
}

PictureCache::Picture PictureCache::make(const Shape& shape, int width, int height, const Color& color,
                                         const ColorFold& fold) {
    scratch_.clear();
    const Vec2 size(static_cast<float>(width), static_cast<float>(height));
    // The negative y axis turns the shape's upward y into the picture's downward y: at 40 x 20,
    // the point (0.5, 0.5) lands at (40, 0), the top right.
    appendShape(scratch_, shape, {size * 0.5f, Vec2(size.x, 0.0f), Vec2(0.0f, -size.y)}, color);
    if (!fold.isIdentity()) fold.apply(scratch_, Blend::Alpha);
    if (keepPixels_) {
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (pixels) rasterize(*pixels, scratch_, Blend::Alpha);  // over transparent: premultiplied
        return {nullptr, pixels, width, height};
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) return {};
    // Kept so that drawing can go on where it was, whatever target the caller had set.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, texture) != 0) {
        SDL_DestroyTexture(texture);
        return {};
    }
    // Transparent, then the shape written as it is: its colours with their own alpha, unblended.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_RenderGeometry(renderer_, nullptr, reinterpret_cast<const SDL_Vertex*>(scratch_.vertices.data()),
                       static_cast<int>(scratch_.vertices.size()), scratch_.indices.data(),
                       static_cast<int>(scratch_.indices.size()));
    SDL_SetRenderTarget(renderer_, previous);
    // The blending left out above happens when the texture is copied, using the alpha stored in
    // it.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return {texture, nullptr, width, height};
}

}  // namespace app
