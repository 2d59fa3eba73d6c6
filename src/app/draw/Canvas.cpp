/*
 * Owns the surface that frames are drawn on, either a window with its renderer or an offscreen
 * surface with a software one, and draws meshes and pictures to it. Offscreen drawing bypasses
 * SDL's geometry calls and writes the surface's pixels directly, unless a texture is the current
 * target. Because SDL queues its own drawing, that queue is flushed before each direct write,
 * which keeps the painting order. Finished frames can be read back and stored as a PNG file or
 * returned as bytes.
 */
#include "app/draw/Canvas.h"

#include "app/draw/Libraries.h"
#include "app/draw/Rasterizer.h"

#include <cstddef>

namespace app {

// The mesh buffer goes to the renderer as it stands.
static_assert(sizeof(MeshVertex) == sizeof(SDL_Vertex));
// Equal size alone would not prove equal order; drawMesh casts the vertices to SDL_Vertex without
// converting them.
static_assert(offsetof(MeshVertex, position) == offsetof(SDL_Vertex, position));
static_assert(offsetof(MeshVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(MeshVertex, uv) == offsetof(SDL_Vertex, tex_coord));

// Returns null with the reason in `error` on failure; whatever was already made is released by the
// destructor of the half-built canvas.
std::unique_ptr<Canvas> Canvas::openWindow(const std::string& title, int width, int height,
                                           std::string& error) {
    std::unique_ptr<Canvas> canvas(new Canvas());
    canvas->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!canvas->window_) {
        error = std::string("could not open a window: ") + SDL_GetError();
        return nullptr;
    }
    canvas->renderer_ =
        SDL_CreateRenderer(canvas->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated renderer the software one still gives a picture.
    if (!canvas->renderer_)
        canvas->renderer_ = SDL_CreateRenderer(canvas->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!canvas->renderer_) {
        error = std::string("could not create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(canvas->window_, 320, 180);
    return canvas;
}

std::unique_ptr<Canvas> Canvas::openOffscreen(int width, int height, std::string& error) {
    std::unique_ptr<Canvas> canvas(new Canvas());
    canvas->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas->surface_) {
        error = std::string("could not make an offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    canvas->renderer_ = SDL_CreateSoftwareRenderer(canvas->surface_);
    if (!canvas->renderer_) {
        error = std::string("could not create the offscreen renderer: ") + SDL_GetError();
        return nullptr;
    }
    return canvas;
}

// The renderer goes first, since it draws on the surface or window freed after it.
Canvas::~Canvas() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
}

int Canvas::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Canvas::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

// A window 1280 units wide with 2560 pixels of output gives 2. Offscreen there are no window
// units, so the factor is 1.
Vec2 Canvas::pixelsPerWindowUnit() const {
    if (!window_) return Vec2(1.0f);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Guards the divisions below against a window without a size.
    if (ww <= 0 || wh <= 0) return Vec2(1.0f);
    return {static_cast<float>(width()) / static_cast<float>(ww),
            static_cast<float>(height()) / static_cast<float>(wh)};
}

// The background is made opaque whatever alpha the colour has; vertexAt is used only to turn the
// colour into bytes.
void Canvas::clear(const Color& color) {
    const MeshVertex v = vertexAt(Vec2(0.0f), color);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, v.r, v.g, v.b, 255);
    SDL_RenderClear(renderer_);
}

// The direct path writes to the surface only, so while a texture is the render target the drawing
// must go through SDL to land in it.
bool Canvas::rastersItself() const {
    return surface_ && !SDL_GetRenderTarget(renderer_);
}

void Canvas::drawMesh(const Mesh& mesh, Blend blend) {
    if (mesh.empty()) return;
    if (rastersItself()) {
        SDL_RenderFlush(renderer_);  // what SDL was asked to draw before lies under the mesh
        rasterize(*surface_, mesh, blend);
        return;
    }
    const auto* vertices = reinterpret_cast<const SDL_Vertex*>(mesh.vertices.data());
    const int vertexCount = static_cast<int>(mesh.vertices.size());
    const int* indices = mesh.indices.data();
    if (blend == Blend::Additive) {
        // Geometry blends by the draw blend mode when it carries no texture.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_ADD);
        SDL_RenderGeometry(renderer_, nullptr, vertices, vertexCount, indices,
                           static_cast<int>(mesh.indices.size()));
        return;
    }
    // Runs of wholly opaque triangles are copied rather than blended: the same picture, and the
    // software renderer blends each triangle through a surface of its own.
    const std::size_t count = mesh.indices.size();
    std::size_t runStart = 0;
    bool runOpaque = false;
    // Goes one step past the last triangle, to i == count, so that the final run is drawn too.
    // With opaque, opaque, see-through (count 9), i = 6 ends the run 0 to 6, which is copied, and
    // i = 9 ends the run 6 to 9, which is blended. Runs are drawn in mesh order, so overlaps stay
    // right. The indices must come in whole threes.
    for (std::size_t i = 0; i <= count; i += 3) {
        // The bounds test comes first, so the extra step reads no index past the end.
        const bool opaque = i < count && mesh.vertices[static_cast<std::size_t>(indices[i])].a == 255 &&
                            mesh.vertices[static_cast<std::size_t>(indices[i + 1])].a == 255 &&
                            mesh.vertices[static_cast<std::size_t>(indices[i + 2])].a == 255;
        if (i < count && (i == runStart || opaque == runOpaque)) {
            runOpaque = opaque;
            continue;
        }
        SDL_SetRenderDrawBlendMode(renderer_, runOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, nullptr, vertices, vertexCount, indices + runStart,
                           static_cast<int>(i - runStart));
        runStart = i;
        runOpaque = opaque;
    }
}

// `pixels` stands in for the texture on the direct path, as rasterize reads a surface. A null
// texture draws nothing, even when `pixels` is given.
void Canvas::drawMesh(const Mesh& mesh, Blend blend, SDL_Texture* texture, const SDL_Surface* pixels) {
    if (mesh.empty() || !texture) return;
    if (pixels && rastersItself()) {
        SDL_RenderFlush(renderer_);
        rasterize(*surface_, mesh, blend, pixels);
        return;
    }
    // Textured geometry blends by the texture's own mode, not the renderer's draw mode, so it is
    // set before each draw.
    SDL_SetTextureBlendMode(texture, blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, texture, reinterpret_cast<const SDL_Vertex*>(mesh.vertices.data()),
                       static_cast<int>(mesh.vertices.size()), mesh.indices.data(),
                       static_cast<int>(mesh.indices.size()));
}

// Does nothing when the canvas cannot write its surface directly, so callers need another way to
// draw there.
void Canvas::blendPixels(const SDL_Surface& pixels, int x, int y) {
    if (!rastersItself()) return;
    SDL_RenderFlush(renderer_);
    blendPicture(*surface_, pixels, x, y);
}

void Canvas::present() {
    if (window_) SDL_RenderPresent(renderer_);
}

// The caller owns the returned surface and must free it. Null means failure, with the reason in
// `error`.
SDL_Surface* Canvas::readFrame(std::string& error) const {
    const int w = width(), h = height();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!shot) {
        error = std::string("could not make the screenshot surface: ") + SDL_GetError();
        return nullptr;
    }
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels, shot->pitch) != 0) {
        error = std::string("could not read the frame: ") + SDL_GetError();
        SDL_FreeSurface(shot);
        return nullptr;
    }
    // The frame is opaque; what the renderer leaves in alpha must not make the PNG see-through.
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by pitch, which may be more than 4 * w bytes. On a little-endian
        // machine this format lies in memory as R, G, B, A, which puts alpha at byte 3.
        auto* row = static_cast<Uint8*>(shot->pixels) + static_cast<std::ptrdiff_t>(y) * shot->pitch;
        for (int x = 0; x < w; ++x) row[4 * x + 3] = 255;
    }
    return shot;
}

bool Canvas::saveScreenshot(const std::string& path, std::string& error) const {
    SDL_Surface* shot = readFrame(error);
    if (!shot) return false;
    const ImageLibrary* image = loadImageLibrary(error);
    const bool ok = image && image->savePng(shot, path.c_str()) == 0;
    // Written only when the library did load, so a message from loading it is not overwritten.
    if (image && !ok) error = "could not write \"" + path + "\": " + SDL_GetError();
    SDL_FreeSurface(shot);
    return ok;
}

namespace {

// An SDL stream that collects what is written into a string.
Sint64 sizeOfBytes(SDL_RWops* stream) {
    return static_cast<Sint64>(static_cast<std::string*>(stream->hidden.unknown.data1)->size());
}
// Writes always go to the end, so the current position and the end are both the string's size; -1
// reports any other seek as failed.
Sint64 seekInBytes(SDL_RWops* stream, Sint64 offset, int whence) {
    // Only "where am I" is answered: the PNG writer appends.
    return offset == 0 && whence != RW_SEEK_SET ? sizeOfBytes(stream) : -1;
}
size_t readNoBytes(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}
// SDL expects the number of objects written, not of bytes.
size_t appendBytes(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    static_cast<std::string*>(stream->hidden.unknown.data1)
        ->append(static_cast<const char*>(data), size * count);
    return count;
}
// Frees the stream alone; the string belongs to screenshotPng.
int closeBytes(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

}  // namespace

std::optional<std::string> Canvas::screenshotPng(std::string& error) const {
    const ImageLibrary* image = loadImageLibrary(error);
    if (!image) return std::nullopt;
    SDL_Surface* shot = readFrame(error);
    if (!shot) return std::nullopt;
    std::string bytes;
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) {
        error = std::string("could not make a stream for the PNG: ") + SDL_GetError();
        SDL_FreeSurface(shot);
        return std::nullopt;
    }
    stream->size = sizeOfBytes;
    stream->seek = seekInBytes;
    stream->read = readNoBytes;
    stream->write = appendBytes;
    stream->close = closeBytes;
    // The callbacks write through this pointer, so `bytes` must outlive the stream.
    stream->hidden.unknown.data1 = &bytes;
    // A save that reports success but wrote nothing counts as a failure.
    const bool ok = image->savePngTo(shot, stream, 1) == 0 && !bytes.empty();
    if (!ok) error = std::string("could not make the PNG: ") + SDL_GetError();
    SDL_FreeSurface(shot);
    if (!ok) return std::nullopt;
    return bytes;
}

void Canvas::toggleFullscreen() {
    if (!window_) return;
    // The desktop flag includes the plain fullscreen bit, so either kind of fullscreen counts as
    // on and is switched back to a window.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace app
