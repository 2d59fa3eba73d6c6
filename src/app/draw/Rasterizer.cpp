#include "app/draw/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace app {

namespace {

using Pixel = std::uint32_t;

/// Colour and texture coordinate, interpolated over a triangle.
struct Varying {
    float r, g, b, a, u, v;

    Varying operator+(const Varying& o) const {
        return {r + o.r, g + o.g, b + o.b, a + o.a, u + o.u, v + o.v};
    }
    Varying operator-(const Varying& o) const {
        return {r - o.r, g - o.g, b - o.b, a - o.a, u - o.u, v - o.v};
    }
    Varying operator*(float k) const { return {r * k, g * k, b * k, a * k, u * k, v * k}; }
};

struct Corner {
    Vec2 at;
    Varying value;
};

Corner cornerOf(const MeshVertex& v) {
    return {v.position,
            {static_cast<float>(v.r), static_cast<float>(v.g), static_cast<float>(v.b),
             static_cast<float>(v.a), v.uv.x, v.uv.y}};
}

// Colours are ARGB words with their channels already multiplied by their alpha, and the
// arithmetic works on two channels of a word at once.

/// Every channel of `p` times `k / 255`, rounded.
inline Pixel scaled(Pixel p, std::uint32_t k) {
    std::uint32_t rb = (p & 0xFF00FFu) * k + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    std::uint32_t ag = ((p >> 8) & 0xFF00FFu) * k + 0x800080u;
    ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

inline Pixel premultiplied(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return scaled(0xFF000000u | r << 16 | g << 8 | b, a);
}

/// `s` over `dst`.
inline Pixel blended(Pixel dst, Pixel s) {
    return s >= 0xFF000000u ? s : s + scaled(dst, 255 - (s >> 24));
}

/// `s`'s light added to `dst`, each channel stopping at 255; `dst`'s alpha stays.
inline Pixel added(Pixel dst, Pixel s) {
    s &= 0xFFFFFFu;
    const std::uint32_t low = (dst & 0x7F7F7F7Fu) + (s & 0x7F7F7F7Fu);  // no carry leaves a byte
    const std::uint32_t top = (dst ^ s) & 0x80808080u;
    const std::uint32_t over = ((dst & s) | (top & low)) & 0x80808080u;  // bytes past 255
    return (low ^ top) | ((over >> 7) * 0xFFu);
}

/// A value stepped across a row in 16.16 fixed point: cheaper than converting floats per pixel.
inline std::int32_t fixed(float v) {
    return static_cast<std::int32_t>(std::clamp(v, -32000.0f, 32000.0f) * 65536.0f);
}

inline std::uint32_t byteOf(std::int32_t v) {
    return static_cast<std::uint32_t>(std::clamp((v + 0x8000) >> 16, 0, 255));
}

/// Colour and texel position in fixed point.
struct Stepped {
    std::int32_t r, g, b, a, u, v;

    Stepped(const Varying& value, Vec2 texels)
        : r(fixed(value.r)),
          g(fixed(value.g)),
          b(fixed(value.b)),
          a(fixed(value.a)),
          u(fixed(value.u * texels.x)),
          v(fixed(value.v * texels.y)) {}
    void operator+=(const Stepped& o) {
        r += o.r;
        g += o.g;
        b += o.b;
        a += o.a;
        u += o.u;
        v += o.v;
    }
};

/// Reads a texture's alpha, nearest, clamped at its edges.
class Mask {
  public:
    explicit Mask(const SDL_Surface* s)
        : pixels_(s ? static_cast<const std::uint8_t*>(s->pixels) : nullptr),
          width_(s ? s->w : 0),
          height_(s ? s->h : 0),
          pitch_(s ? s->pitch : 0) {}

    Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    int width() const { return width_; }
    /// The texels of the row at 16.16 fixed-point `v`.
    const Pixel* row(std::int32_t v) const {
        const int y = std::clamp(v >> 16, 0, height_ - 1);
        return reinterpret_cast<const Pixel*>(pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_);
    }
    /// The alpha at 16.16 fixed-point texel coordinates.
    std::uint32_t at(std::int32_t u, std::int32_t v) const {
        return row(v)[std::clamp(u >> 16, 0, width_ - 1)] >> 24;
    }

  private:
    const std::uint8_t* pixels_;
    int width_, height_, pitch_;
};

/// One row of a triangle whose colour changes over it, or which shows a mask (`kPlain`: in one
/// colour, `color`).
template <Blend kBlend, bool kMasked, bool kPlain>
void shadeRow(Pixel* row, int x0, int x1, Stepped value, const Stepped stepBy, const Mask maskOf,
              Pixel color) {
    // Copies, so that writing pixels makes the compiler read neither again.
    const Stepped step = stepBy;
    const Mask mask = maskOf;
    if constexpr (kMasked && kPlain) {
        if (step.v == 0) {  // along a row of the mask: how dots and labels lie
            const Pixel* line = mask.row(value.v);
            const int last = mask.width() - 1;
            for (int x = x0; x < x1; ++x, value.u += step.u) {
                const std::uint32_t m = line[std::clamp(value.u >> 16, 0, last)] >> 24;
                if (m == 0) continue;
                const Pixel s = m == 255 ? color : scaled(color, m);
                row[x] = kBlend == Blend::Additive ? added(row[x], s) : blended(row[x], s);
            }
            return;
        }
    }
    for (int x = x0; x < x1; ++x, value += step) {
        Pixel s = kPlain ? color
                         : premultiplied(byteOf(value.r), byteOf(value.g), byteOf(value.b), byteOf(value.a));
        if constexpr (kMasked) s = scaled(s, mask.at(value.u, value.v));
        if (s >> 24 == 0) continue;
        row[x] = kBlend == Blend::Additive ? added(row[x], s) : blended(row[x], s);
    }
}

template <bool kMasked, bool kPlain>
void shadeRow(Blend blend, Pixel* row, int x0, int x1, const Stepped& value, const Stepped& step,
              const Mask& mask, Pixel color) {
    if (blend == Blend::Additive)
        shadeRow<Blend::Additive, kMasked, kPlain>(row, x0, x1, value, step, mask, color);
    else
        shadeRow<Blend::Alpha, kMasked, kPlain>(row, x0, x1, value, step, mask, color);
}

/// One row of an upright rectangle showing a mask in one colour, whose shade for every mask value
/// is in `shades`.
template <Blend kBlend>
void shadeMaskRow(Pixel* row, int x0, int x1, std::int32_t u, std::int32_t du, const Pixel* line, int last,
                  const Pixel* shades) {
    for (int x = x0; x < x1; ++x, u += du) {
        const std::uint32_t m = line[std::clamp(u >> 16, 0, last)] >> 24;
        if (m == 0) continue;
        row[x] = kBlend == Blend::Additive ? added(row[x], shades[m]) : blended(row[x], shades[m]);
    }
}

/// One row of a triangle of one plain colour.
void fillRow(Pixel* row, int x0, int x1, Blend blend, Pixel s) {
    if (blend == Blend::Alpha && s >> 24 == 255) {
        std::fill(row + x0, row + x1, s);
    } else if (blend == Blend::Alpha) {
        for (int x = x0; x < x1; ++x) row[x] = blended(row[x], s);
    } else {
        for (int x = x0; x < x1; ++x) row[x] = added(row[x], s);
    }
}

/// An edge from `top` down to `bottom`, crossing rows. Both triangles that share an edge find the
/// same x for it on every row, so neither leaves a gap nor covers a pixel twice.
struct Edge {
    Vec2 top;
    float slope;  // x per row

    Edge(Vec2 from, Vec2 to) : top(from), slope(to.y > from.y ? (to.x - from.x) / (to.y - from.y) : 0.0f) {}
    float at(float y) const { return top.x + (y - top.y) * slope; }
};

/// The smallest whole number not below `v`, kept within 0..`most` (0 for NaN).
inline int ceilWithin(float v, float most) {
    if (!(v > 0.0f)) return 0;
    v = std::min(v, most);
    const int whole = static_cast<int>(v);
    return static_cast<float>(whole) < v ? whole + 1 : whole;
}

inline bool sameColor(const MeshVertex& a, const MeshVertex& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

void drawTriangle(SDL_Surface& target, const MeshVertex& v0, const MeshVertex& v1, const MeshVertex& v2,
                  Blend blend, const SDL_Surface* maskPixels) {
    Corner c[3] = {cornerOf(v0), cornerOf(v1), cornerOf(v2)};
    for (const Corner& k : c)
        if (!std::isfinite(k.at.x) || !std::isfinite(k.at.y)) return;
    const Vec2 e1 = c[1].at - c[0].at, e2 = c[2].at - c[0].at;
    const float area = e1.x * e2.y - e2.x * e1.y;
    if (!(std::abs(area) >= 1e-6f)) return;  // degenerate, or too large to measure (NaN)
    const bool plain = sameColor(v0, v1) && sameColor(v1, v2);
    if (plain && v0.a == 0) return;

    // How the values change per pixel across and down (a plain fill needs neither).
    Varying perX{}, perY{};
    if (!plain || maskPixels) {
        const Varying d1 = c[1].value - c[0].value, d2 = c[2].value - c[0].value;
        perX = (d1 * e2.y - d2 * e1.y) * (1.0f / area);
        perY = (d2 * e1.x - d1 * e2.x) * (1.0f / area);
    }
    const Mask mask(maskPixels);
    const Stepped step(perX, mask.size());

    // Top to bottom.
    if (c[1].at.y < c[0].at.y) std::swap(c[0], c[1]);
    if (c[2].at.y < c[1].at.y) std::swap(c[1], c[2]);
    if (c[1].at.y < c[0].at.y) std::swap(c[0], c[1]);
    const Vec2 top = c[0].at, middle = c[1].at, bottom = c[2].at;
    const float height = static_cast<float>(target.h), width = static_cast<float>(target.w);
    // Rows whose centres lie from the top corner to just above the bottom one.
    const int firstRow = ceilWithin(top.y - 0.5f, height);
    const int endRow = ceilWithin(bottom.y - 0.5f, height);

    const Pixel color = premultiplied(v0.r, v0.g, v0.b, v0.a);
    const Edge across(top, bottom), upper(top, middle), lower(middle, bottom);
    auto* pixels = static_cast<std::uint8_t*>(target.pixels);
    for (int y = firstRow; y < endRow; ++y) {
        const float rowY = static_cast<float>(y) + 0.5f;
        const float far = across.at(rowY);
        const float near = rowY < middle.y ? upper.at(rowY) : lower.at(rowY);
        const float left = std::min(far, near), right = std::max(far, near);
        // Pixels whose centres lie from the left edge to just before the right one.
        const int x0 = ceilWithin(left - 0.5f, width);
        const int x1 = ceilWithin(right - 0.5f, width);
        if (x0 >= x1) continue;
        auto* row = reinterpret_cast<Pixel*>(pixels + static_cast<std::ptrdiff_t>(y) * target.pitch);
        if (plain && !maskPixels) {
            fillRow(row, x0, x1, blend, color);
            continue;
        }
        // The top corner's own value, stepped to the row's first pixel.
        const Stepped start(
            c[0].value + perX * (static_cast<float>(x0) + 0.5f - top.x) + perY * (rowY - top.y), mask.size());
        if (maskPixels && plain)
            shadeRow<true, true>(blend, row, x0, x1, start, step, mask, color);
        else if (maskPixels)
            shadeRow<true, false>(blend, row, x0, x1, start, step, mask, color);
        else
            shadeRow<false, false>(blend, row, x0, x1, start, step, mask, color);
    }
}

/// True when triangles (a, b, c) and (a, c, d) make an upright rectangle of one colour whose
/// texture runs along its sides, as dots and labels are: drawn whole, row by row.
bool isUprightRectangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const MeshVertex& d) {
    return a.position.y == b.position.y && b.position.x == c.position.x && c.position.y == d.position.y &&
           d.position.x == a.position.x && a.uv.y == b.uv.y && b.uv.x == c.uv.x && c.uv.y == d.uv.y &&
           d.uv.x == a.uv.x && sameColor(a, b) && sameColor(a, c) && sameColor(a, d) &&
           a.position.x != b.position.x && a.position.y != d.position.y;
}

/// The rectangle from corner `a` to the opposite corner `c`, as its two triangles would draw it.
void drawRectangle(SDL_Surface& target, const MeshVertex& a, const MeshVertex& c, Blend blend,
                   const SDL_Surface* maskPixels) {
    if (!std::isfinite(a.position.x) || !std::isfinite(a.position.y) || !std::isfinite(c.position.x) ||
        !std::isfinite(c.position.y) || a.a == 0)
        return;
    const Vec2 min = glm::min(a.position, c.position), max = glm::max(a.position, c.position);
    const float width = static_cast<float>(target.w), height = static_cast<float>(target.h);
    const int x0 = ceilWithin(min.x - 0.5f, width), x1 = ceilWithin(max.x - 0.5f, width);
    const int y0 = ceilWithin(min.y - 0.5f, height), y1 = ceilWithin(max.y - 0.5f, height);
    if (x0 >= x1 || y0 >= y1) return;
    const Pixel color = premultiplied(a.r, a.g, a.b, a.a);
    const Mask mask(maskPixels);
    // The texture coordinate per pixel across and down.
    const Vec2 perPixel = (c.uv - a.uv) / (c.position - a.position);
    Varying value{
        0.0f, 0.0f, 0.0f, 0.0f, a.uv.x + (static_cast<float>(x0) + 0.5f - a.position.x) * perPixel.x, 0.0f};
    const Stepped step(Varying{0.0f, 0.0f, 0.0f, 0.0f, perPixel.x, 0.0f}, mask.size());
    // A large one looks its colour up for each mask value rather than working it out per pixel.
    Pixel shades[256];
    const bool lookUp = maskPixels && (x1 - x0) * (y1 - y0) >= 256;
    if (lookUp)
        for (std::uint32_t m = 0; m < 256; ++m) shades[m] = scaled(color, m);
    auto* pixels = static_cast<std::uint8_t*>(target.pixels);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<Pixel*>(pixels + static_cast<std::ptrdiff_t>(y) * target.pitch);
        if (!maskPixels) {
            fillRow(row, x0, x1, blend, color);
            continue;
        }
        value.v = a.uv.y + (static_cast<float>(y) + 0.5f - a.position.y) * perPixel.y;
        const Stepped start(value, mask.size());
        if (lookUp && blend == Blend::Additive)
            shadeMaskRow<Blend::Additive>(row, x0, x1, start.u, step.u, mask.row(start.v), mask.width() - 1,
                                          shades);
        else if (lookUp)
            shadeMaskRow<Blend::Alpha>(row, x0, x1, start.u, step.u, mask.row(start.v), mask.width() - 1,
                                       shades);
        else
            shadeRow<true, true>(blend, row, x0, x1, start, step, mask, color);
    }
}

}  // namespace

void rasterize(SDL_Surface& target, const Mesh& mesh, Blend blend, const SDL_Surface* mask) {
    if (!target.pixels || target.format->format != SDL_PIXELFORMAT_ARGB8888) return;
    if (mask &&
        (!mask->pixels || mask->format->format != SDL_PIXELFORMAT_ARGB8888 || mask->w <= 0 || mask->h <= 0))
        return;
    const std::size_t vertexCount = mesh.vertices.size();
    const auto& indices = mesh.indices;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto a = static_cast<std::size_t>(indices[i]);
        const auto b = static_cast<std::size_t>(indices[i + 1]);
        const auto c = static_cast<std::size_t>(indices[i + 2]);
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        if (i + 5 < indices.size() && static_cast<std::size_t>(indices[i + 3]) == a &&
            static_cast<std::size_t>(indices[i + 4]) == c) {
            const auto d = static_cast<std::size_t>(indices[i + 5]);
            if (d < vertexCount &&
                isUprightRectangle(mesh.vertices[a], mesh.vertices[b], mesh.vertices[c], mesh.vertices[d])) {
                drawRectangle(target, mesh.vertices[a], mesh.vertices[c], blend, mask);
                i += 3;
                continue;
            }
        }
        drawTriangle(target, mesh.vertices[a], mesh.vertices[b], mesh.vertices[c], blend, mask);
    }
}

void blendPicture(SDL_Surface& target, const SDL_Surface& picture, int x, int y) {
    if (!target.pixels || !picture.pixels || target.format->format != SDL_PIXELFORMAT_ARGB8888 ||
        picture.format->format != SDL_PIXELFORMAT_ARGB8888)
        return;
    const int x0 = std::max(x, 0), x1 = std::min(x + picture.w, target.w);
    const int y0 = std::max(y, 0), y1 = std::min(y + picture.h, target.h);
    for (int row = y0; row < y1; ++row) {
        auto* to = reinterpret_cast<Pixel*>(static_cast<std::uint8_t*>(target.pixels) +
                                            static_cast<std::ptrdiff_t>(row) * target.pitch);
        const auto* from =
            reinterpret_cast<const Pixel*>(static_cast<const std::uint8_t*>(picture.pixels) +
                                           static_cast<std::ptrdiff_t>(row - y) * picture.pitch) -
            x;
        // Pictures are mostly one colour laid over one colour (a control's disc over empty
        // space): a pixel like the last one takes the last one's result.
        Pixel lastFrom = 0, lastTo = 0, lastResult = 0;
        for (int column = x0; column < x1; ++column) {
            const Pixel s = from[column];
            if (s >> 24 == 255) {
                to[column] = s;
            } else if (s >> 24 != 0) {
                const Pixel d = to[column];
                if (s != lastFrom || d != lastTo) {
                    lastFrom = s;
                    lastTo = d;
                    lastResult = blended(d, s);
                }
                to[column] = lastResult;
            }
        }
    }
}

}  // namespace app
