// `quorvane icon SIZE FILE [COLOR]`: the game's icon as a square PNG of SIZE pixels, drawn with
// the game's own ship shape and rasteriser: the player's ship in COLOR (#RRGGBB, its hull colour
// in the content) climbing to the upper right through a few stars, over its own glow, on the
// dark of space. Everything stays inside the middle 60 %, so a launcher may crop it to a circle.
// The page's icons are made with it at the sizes browsers ask for.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <ostream>
#include <span>
#include <string>

#include <SDL.h>

#include "app/draw/Libraries.h"
#include "app/draw/Mesh.h"
#include "app/draw/Rasterizer.h"
#include "app/draw/Shapes.h"

namespace app {

namespace {

constexpr const char* kIconUsage =
    "usage: quorvane icon SIZE FILE [COLOR]\n"
    "Writes the game's icon, SIZE x SIZE pixels (16 to 1024), to FILE as PNG; COLOR (#RRGGBB) is the\n"
    "ship's colour.\n";
// Drawn this many times larger, then averaged down: the rasteriser itself does not smooth edges.
constexpr int kOversample = 4;

bool parseColor(const std::string& text, Color& color) {
    unsigned value = 0;
    if (text.size() != 7 || text[0] != '#') return false;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
    if (error != std::errc() || end != text.data() + 7) return false;
    color = {static_cast<float>((value >> 16) & 0xFF) / 255.0f,
             static_cast<float>((value >> 8) & 0xFF) / 255.0f, static_cast<float>(value & 0xFF) / 255.0f,
             1.0f};
    return true;
}

/// The icon at `side` pixels, y down: every distance below is a share of the side.
void drawIcon(SDL_Surface& target, float side, const Shape& hullShape, const Color& hull) {
    Mesh mesh;
    const Vec2 center(side * 0.5f);
    // The background darkens from the top left, as space does away from a sun.
    const MeshVertex light = vertexAt({0.0f, 0.0f}, {0.06f, 0.11f, 0.22f, 1.0f});
    const MeshVertex dark = vertexAt({side, side}, {0.016f, 0.024f, 0.047f, 1.0f});
    MeshVertex mid = vertexAt({side, 0.0f}, {0.035f, 0.06f, 0.12f, 1.0f});
    mesh.addTriangle(light, mid, dark);
    mid.position = {0.0f, side};
    mesh.addTriangle(light, dark, mid);
    rasterize(target, mesh, Blend::Alpha);

    mesh.clear();
    const Vec2 stars[] = {{0.2f, 0.24f}, {0.74f, 0.17f}, {0.84f, 0.62f},
                          {0.3f, 0.8f},  {0.58f, 0.87f}, {0.14f, 0.55f}};
    for (const Vec2 star : stars) mesh.addGlow(star * side, side * 0.025f, {0.8f, 0.9f, 1.0f, 0.9f}, 12);
    mesh.addGlow(center, side * 0.36f, {hull.r, hull.g, hull.b, 0.32f}, 48);
    // The ship climbs at 45 degrees: its tail, and the flame's glow there, point down left.
    const float scale = side * 0.56f;
    const float c = std::cos(std::numbers::pi_v<float> / 4.0f),
                s = std::sin(std::numbers::pi_v<float> / 4.0f);
    // The hull's mass lies below its origin: the origin sits a little up and right of the middle.
    const Placement ship{center + Vec2(0.06f, -0.06f) * side, Vec2(c, s) * scale, Vec2(s, -c) * scale};
    mesh.addGlow(ship.apply({0.0f, -0.46f}), side * 0.1f, {1.0f, 0.55f, 0.1f, 0.8f}, 24);
    rasterize(target, mesh, Blend::Additive);

    mesh.clear();
    appendShape(mesh, hullShape, ship, hull);
    rasterize(target, mesh, Blend::Alpha);
}

/// Averages each `factor` x `factor` block of `big` (ARGB8888) into one pixel of `small` (ABGR8888,
/// the byte order PNG wants), opaque.
void shrink(const SDL_Surface& big, SDL_Surface& small, int factor) {
    for (int y = 0; y < small.h; ++y) {
        auto* out = static_cast<Uint8*>(small.pixels) + static_cast<std::ptrdiff_t>(y) * small.pitch;
        for (int x = 0; x < small.w; ++x) {
            unsigned sum[3] = {0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                const auto* row =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(big.pixels) +
                                                    static_cast<std::ptrdiff_t>(y * factor + dy) * big.pitch);
                for (int dx = 0; dx < factor; ++dx) {
                    const Uint32 p = row[x * factor + dx];
                    sum[0] += (p >> 16) & 0xFF;
                    sum[1] += (p >> 8) & 0xFF;
                    sum[2] += p & 0xFF;
                }
            }
            const unsigned n = static_cast<unsigned>(factor * factor);
            for (int i = 0; i < 3; ++i) out[4 * x + i] = static_cast<Uint8>((sum[i] + n / 2) / n);
            out[4 * x + 3] = 255;
        }
    }
}

}  // namespace

/// `quorvane icon SIZE FILE [COLOR]` with `args` the words after "icon": writes the icon and
/// returns 0; 1 with a message on `err` when the file cannot be written; 2 with the usage on bad
/// arguments.
int runIconCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        out << kIconUsage;
        return 0;
    }
    int size = 0;
    Color hull{0.5f, 0.89f, 1.0f, 1.0f};
    const bool sizeRead =
        args.size() >= 2 && std::from_chars(args[0].data(), args[0].data() + args[0].size(), size).ptr ==
                                args[0].data() + args[0].size();
    if (args.size() < 2 || args.size() > 3 || !sizeRead || size < 16 || size > 1024 ||
        (args.size() == 3 && !parseColor(args[2], hull))) {
        err << kIconUsage;
        return 2;
    }
    const Shape* hullShape = findShape("ship");
    if (!hullShape) {
        err << "icon: the shape library has no \"ship\" to draw\n";
        return 1;
    }
    const int bigSide = size * kOversample;
    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, bigSide, bigSide, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ABGR8888);
    int status = 0;
    std::string unloaded;
    const ImageLibrary* image = loadImageLibrary(unloaded);
    if (!image) {
        err << "icon: " << unloaded << "\n";
        status = 1;
    } else if (!big || !small) {
        err << "icon: could not make a surface of " << bigSide << " pixels: " << SDL_GetError() << "\n";
        status = 1;
    } else {
        SDL_FillRect(big, nullptr, 0xFF000000);
        drawIcon(*big, static_cast<float>(bigSide), *hullShape, hull);
        shrink(*big, *small, kOversample);
        if (image->savePng(small, args[1].c_str()) != 0) {
            err << "icon: could not write \"" << args[1] << "\": " << SDL_GetError() << "\n";
            status = 1;
        }
    }
    SDL_FreeSurface(big);
    SDL_FreeSurface(small);
    return status;
}

}  // namespace app
