// The offscreen canvas's own rasteriser: which pixels a triangle covers, how it blends, adds and
// shows a white texture tinted, and that nothing it is given can write outside the surface.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "app/draw/Rasterizer.h"

namespace {

using app::Blend;
using app::Mesh;
using app::MeshVertex;
using app::Vec2;

struct Rgb {
    int r, g, b;
};

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

/// A surface of one opaque colour, as the frame is after it is cleared.
Surface filled(int w, int h, Rgb c, Uint8 alpha = 255) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, Uint8(c.r), Uint8(c.g), Uint8(c.b), alpha));
    return s;
}

Uint32 pixel(const SDL_Surface& s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch)[x];
}

Rgb rgbAt(const SDL_Surface& s, int x, int y) {
    const Uint32 p = pixel(s, x, y);
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

void expectNear(Rgb got, Rgb want, int tolerance, const char* where) {
    EXPECT_LE(std::abs(got.r - want.r), tolerance) << where << ": red " << got.r << " not " << want.r;
    EXPECT_LE(std::abs(got.g - want.g), tolerance) << where << ": green " << got.g << " not " << want.g;
    EXPECT_LE(std::abs(got.b - want.b), tolerance) << where << ": blue " << got.b << " not " << want.b;
}

MeshVertex vertex(Vec2 at, Rgb c, int alpha, Vec2 uv = Vec2(0.0f)) {
    MeshVertex v;
    v.position = at;
    v.r = Uint8(c.r);
    v.g = Uint8(c.g);
    v.b = Uint8(c.b);
    v.a = Uint8(alpha);
    v.uv = uv;
    return v;
}

/// A quad of four corners in order, as two triangles sharing the diagonal from the first to the third.
Mesh quad(const Vec2 (&corners)[4], Rgb c, int alpha) {
    Mesh m;
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) m.vertices.push_back(vertex(corners[i], c, alpha, uvs[i]));
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

TEST(Rasterizer, BlendsAndAddsEachCoveredPixelOnce) {
    // Over a dark blue frame: a translucent quad must blend every pixel inside it exactly once, on
    // the diagonal its two triangles share too, whether it stands upright or is turned.
    const Rgb under{20, 40, 200};
    struct Case {
        const char* name;
        Vec2 corners[4];
        Blend blend;
        Rgb color;
        int alpha;
        Rgb expected;
    };
    const Case cases[] = {
        {"opaque, upright",
         {{4, 4}, {28, 4}, {28, 28}, {4, 28}},
         Blend::Alpha,
         {250, 120, 10},
         255,
         {250, 120, 10}},
        {"half over, upright",
         {{4, 4}, {28, 4}, {28, 28}, {4, 28}},
         Blend::Alpha,
         {250, 120, 10},
         128,
         {135, 80, 105}},
        {"half over, turned",
         {{16, 2}, {30, 16}, {16, 30}, {2, 16}},
         Blend::Alpha,
         {250, 120, 10},
         128,
         {135, 80, 105}},
        {"added, turned",
         {{16, 2}, {30, 16}, {16, 30}, {2, 16}},
         Blend::Additive,
         {100, 100, 100},
         128,
         {70, 90, 250}},
        // Light past white stops at white in that channel and never spills into the next one.
        {"added past white",
         {{4, 4}, {28, 4}, {28, 28}, {4, 28}},
         Blend::Additive,
         {255, 255, 255},
         255,
         {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface frame = filled(32, 32, under);
        app::rasterize(*frame, quad(c.corners, c.color, c.alpha), c.blend);
        int inside = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Pixel centres well inside the quad, and well outside it.
                const Vec2 centre(float(x) + 0.5f, float(y) + 0.5f);
                bool in = true, out = false;
                for (int i = 0; i < 4; ++i) {
                    const Vec2 a = c.corners[i], b = c.corners[(i + 1) % 4];
                    const float side = (b.x - a.x) * (centre.y - a.y) - (b.y - a.y) * (centre.x - a.x);
                    in = in && side > 0.8f * glm::length(b - a);
                    out = out || side < -0.8f * glm::length(b - a);
                }
                if (in) {
                    ++inside;
                    expectNear(rgbAt(*frame, x, y), c.expected, 1, "inside");
                }
                if (out) expectNear(rgbAt(*frame, x, y), under, 0, "outside");
                ASSERT_FALSE(testing::Test::HasFailure()) << "at " << x << ", " << y;
            }
        EXPECT_GT(inside, 100);
    }
}

TEST(Rasterizer, ColourChangesAcrossATriangleAsItsCornersSay) {
    Surface frame = filled(64, 8, {0, 0, 0});
    Mesh m;
    m.vertices = {vertex({0, 0}, {0, 0, 255}, 255), vertex({64, 0}, {255, 0, 0}, 255),
                  vertex({64, 8}, {255, 0, 0}, 255), vertex({0, 8}, {0, 0, 255}, 255)};
    m.indices = {0, 1, 2, 0, 2, 3};
    app::rasterize(*frame, m, Blend::Alpha);
    expectNear(rgbAt(*frame, 0, 4), {2, 0, 253}, 2, "left end");
    expectNear(rgbAt(*frame, 31, 4), {126, 0, 129}, 2, "middle");
    expectNear(rgbAt(*frame, 63, 4), {253, 0, 2}, 2, "right end");
}

TEST(Rasterizer, AWhiteTextureShowsInTheVertexColourScaledByItsAlpha) {
    // A 2 x 2 texture: opaque, half, a quarter and nothing, drawn over a quad of 8 x 8 pixels.
    Surface mask = filled(2, 2, {255, 255, 255}, 0);
    auto* texels = static_cast<Uint32*>(mask->pixels);
    const int pitch = mask->pitch / 4;
    texels[0] = 0xFFFFFFFFu;
    texels[1] = 0x80FFFFFFu;
    texels[pitch] = 0x40FFFFFFu;
    texels[pitch + 1] = 0x00FFFFFFu;
    const Rgb under{0, 0, 100}, tint{200, 100, 0};
    struct Case {
        const char* name;
        Vec2 corners[4];  // the texture's corners (0, 0), (1, 0), (1, 1), (0, 1) on the screen
        Blend blend;
    };
    const Case cases[] = {
        {"upright, blended", {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, Blend::Alpha},
        {"upright, added", {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, Blend::Additive},
        // Turned a quarter: the texture's first row runs down the quad's right side.
        {"turned, blended", {{8, 0}, {8, 8}, {0, 8}, {0, 0}}, Blend::Alpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface frame = filled(8, 8, under);
        app::rasterize(*frame, quad(c.corners, tint, 255), c.blend, mask.get());
        const bool turned = c.corners[0].x == 8.0f;
        const auto screen = [&](int u, int v) {  // a pixel in the texel (u, v)'s quarter of the quad
            return turned ? Vec2(6 - 4 * v, 1 + 4 * u) : Vec2(1 + 4 * u, 1 + 4 * v);
        };
        const int alphas[2][2] = {{255, 128}, {64, 0}};
        for (int v = 0; v < 2; ++v)
            for (int u = 0; u < 2; ++u) {
                const float a = float(alphas[v][u]) / 255.0f;
                const auto mix = [&](int top, int bottom) {
                    return int(std::lround(c.blend == Blend::Additive ? std::min(255.0f, bottom + top * a)
                                                                      : top * a + bottom * (1 - a)));
                };
                const Vec2 at = screen(u, v);
                expectNear(rgbAt(*frame, int(at.x), int(at.y)),
                           {mix(tint.r, under.r), mix(tint.g, under.g), mix(tint.b, under.b)}, 1, "texel");
            }
    }
}

TEST(Rasterizer, NothingGivenCanWriteOutsideTheSurface) {
    // Triangles reaching far off every edge, degenerate, not finite, or naming vertices that do not
    // exist: the surface is drawn within its bounds (the guard rows below stay as they were).
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    Surface frame = filled(16, 24, {0, 0, 0});
    SDL_Surface view = *frame;
    view.h = 16;  // rows 16 to 23 are the guard
    Mesh m;
    const Rgb white{255, 255, 255};
    for (Vec2 p : {Vec2(-1e9f, -1e9f), Vec2(1e9f, 8), Vec2(8, 1e9f)})
        m.vertices.push_back(vertex(p, white, 255));
    for (Vec2 p : {Vec2(2, 2), Vec2(2, 2), Vec2(9, 9)}) m.vertices.push_back(vertex(p, white, 255));
    for (Vec2 p : {Vec2(nan, 2), Vec2(inf, 9), Vec2(3, -inf)}) m.vertices.push_back(vertex(p, white, 255));
    // So large that its area is past what a float holds, in colours that change over it.
    m.vertices.push_back(vertex({-3e19f, -3e19f}, {255, 0, 0}, 255));
    m.vertices.push_back(vertex({3e19f, 1}, {0, 255, 0}, 255));
    m.vertices.push_back(vertex({1, 3e19f}, {0, 0, 255}, 255));
    m.indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 99, -4, 1, 2};
    app::rasterize(view, m, Blend::Additive);
    EXPECT_EQ(rgbAt(*frame, 8, 8).r, 255) << "the huge triangle still covers the middle";
    for (int y = 16; y < 24; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(pixel(*frame, x, y), 0xFF000000u) << x << ", " << y;

    // A picture laid partly off the top left corner shows only its part that is on the surface.
    Surface picture = filled(6, 6, {255, 0, 0});
    app::blendPicture(view, *picture, -3, -3);
    app::blendPicture(view, *picture, 13, 13);
    EXPECT_EQ(rgbAt(*frame, 2, 2).g, 0);
    EXPECT_EQ(rgbAt(*frame, 2, 2).r, 255);
    EXPECT_EQ(rgbAt(*frame, 15, 15).r, 255);
    for (int y = 16; y < 24; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(pixel(*frame, x, y), 0xFF000000u) << x << ", " << y;
}

}  // namespace
