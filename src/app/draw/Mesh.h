#pragma once
// Triangles ready for the renderer, in screen pixels, and the primitives the drawing is made of:
// polygons, circles, glows, strips. No SDL here: the vertex is laid out like the renderer's own so
// that a whole buffer goes to it as it stands, and tests can check the geometry without a window.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Math.h"

namespace app {

using platform::Color;
using platform::Vec2;

/// One vertex: screen position in pixels, colour in bytes, texture coordinate (unused by shapes).
struct MeshVertex {
    Vec2 position{0.0f};
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    Vec2 uv{0.0f};
};

/// A colour in bytes; components outside 0..1 are clamped.
MeshVertex vertexAt(Vec2 position, const Color& color);

/// A point mapping: origin + xAxis * p.x + yAxis * p.y. Shapes are authored in a unit box and put on
/// the screen through one of these (position, rotation and size in one).
struct Placement {
    Vec2 origin{0.0f};
    Vec2 xAxis{1.0f, 0.0f};
    Vec2 yAxis{0.0f, 1.0f};

    Vec2 apply(Vec2 p) const { return origin + xAxis * p.x + yAxis * p.y; }
};

/// How a mesh mixes with what is already drawn.
enum class Blend { Alpha, Additive };

/// Triangles by index into the vertices. Cleared and refilled each frame, keeping its capacity.
struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<int> indices;

    void clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }

    /// Adds one triangle of three new vertices.
    void addTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c);
    /// A filled circle (a fan of `segments` triangles).
    void addCircle(Vec2 center, float radius, const Color& color, int segments = 24);
    /// A soft disc: `color` at the centre fading to transparent at `radius` (for additive glow).
    void addGlow(Vec2 center, float radius, const Color& color, int segments = 16);
    /// A line of `width` pixels from `a` to `b`.
    void addLine(Vec2 a, Vec2 b, float width, const Color& color);
    /// An axis-aligned rectangle from `min` to `max`.
    void addRect(Vec2 min, Vec2 max, const Color& color);
    /// A rectangle with rounded corners of `radius` pixels (clamped to half the shorter side).
    void addRoundedRect(Vec2 min, Vec2 max, float radius, const Color& color);
    /// A ribbon through `points` (at least two), `widths[i]` pixels wide and coloured `colors[i]` at
    /// each point. All three spans have the same length.
    void addStrip(std::span<const Vec2> points, std::span<const float> widths, std::span<const Color> colors);
};

/// Splits a simple polygon (either winding, no self-crossing) into triangles, appending index
/// triples into `points` to `out`. Returns false (appending nothing) when it has under 3 points
/// or is degenerate.
bool triangulate(std::span<const Vec2> points, std::vector<int>& out);

/// Signed area of a polygon: positive when counter-clockwise (y up).
float signedArea(std::span<const Vec2> points);

}  // namespace app
