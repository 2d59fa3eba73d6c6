/*
 * Turns circles, lines, rectangles and ribbons into coloured vertices and index triples, and
 * splits polygon outlines into triangles. The add methods append to whatever the mesh already
 * holds: each notes the vertex count before it starts and offsets its indices by that, so many
 * shapes can share one mesh. Polygon splitting stands apart from the mesh and yields indices into
 * the caller's own points, with the signed area telling it which way the outline runs.
 */
#include "app/draw/Mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app {

namespace {

// The added half rounds to the nearest byte: 0.5 gives 127.5 + 0.5, so 128, where plain truncation
// would give 127.
std::uint8_t toByte(float v) {
    v = v > 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN too
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

// Positive when `b` points counter-clockwise from `a` with y up, negative when clockwise, zero
// when they are parallel or either is zero.
float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

/// True when `p` lies inside or on triangle a, b, c of the given winding.
bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float winding) {
    // Multiplying by the winding (1 or -1) lets one test serve both directions. Points on an edge
    // count as inside, so an ear that another point merely touches is refused.
    return winding * cross(b - a, p - a) >= 0.0f && winding * cross(c - b, p - b) >= 0.0f &&
           winding * cross(a - c, p - c) >= 0.0f;
}

}  // namespace

MeshVertex vertexAt(Vec2 position, const Color& color) {
    return {position, toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a), Vec2(0.0f)};
}

void Mesh::addTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
    const int first = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.push_back(first);
    indices.push_back(first + 1);
    indices.push_back(first + 2);
}

// Reuses the glow's fan and then raises the alpha of its rim. With 24 segments the last 24
// vertices are the rim, so this relies on addGlow appending the centre first and nothing after the
// rim.
void Mesh::addCircle(Vec2 center, float radius, const Color& color, int segments) {
    addGlow(center, radius, color, segments);
    // A glow fades its rim; a disc keeps the rim at full colour.
    const MeshVertex rim = vertexAt(Vec2(0.0f), color);
    const int fanEnd = static_cast<int>(vertices.size());
    for (int i = fanEnd - segments; i < fanEnd; ++i) vertices[static_cast<std::size_t>(i)].a = rim.a;
}

void Mesh::addGlow(Vec2 center, float radius, const Color& color, int segments) {
    // Fewer than three rim points would enclose no area.
    segments = std::max(segments, 3);
    const int centerIndex = static_cast<int>(vertices.size());
    vertices.push_back(vertexAt(center, color));
    Color rim = color;
    rim.a = 0.0f;
    for (int i = 0; i < segments; ++i) {
        const float angle =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        vertices.push_back(vertexAt(center + radius * Vec2(std::cos(angle), std::sin(angle)), rim));
    }
    for (int i = 0; i < segments; ++i) {
        indices.push_back(centerIndex);
        indices.push_back(centerIndex + 1 + i);
        // The remainder closes the fan: with 16 segments the last triangle joins rim vertex 16
        // back to rim vertex 1, counted from the centre.
        indices.push_back(centerIndex + 1 + (i + 1) % segments);
    }
}

void Mesh::addLine(Vec2 a, Vec2 b, float width, const Color& color) {
    const Vec2 along = platform::normalizedOrZero(b - a);
    // Without a direction there is no side to widen towards, so a line of no length adds nothing.
    if (along == Vec2(0.0f)) return;
    // Half the width goes to each side: from (0, 0) to (10, 0) at width 4, `side` is (0, 2) and
    // the corners lie at y = 2 and y = -2.
    const Vec2 side = Vec2(-along.y, along.x) * (width * 0.5f);
    const int first = static_cast<int>(vertices.size());
    for (Vec2 p : {a + side, b + side, b - side, a - side}) vertices.push_back(vertexAt(p, color));
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(first + i);
}

void Mesh::addRect(Vec2 min, Vec2 max, const Color& color) {
    const int first = static_cast<int>(vertices.size());
    for (Vec2 p : {min, Vec2(max.x, min.y), max, Vec2(min.x, max.y)}) vertices.push_back(vertexAt(p, color));
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(first + i);
}

void Mesh::addRoundedRect(Vec2 min, Vec2 max, float radius, const Color& color) {
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(max.x - min.x, max.y - min.y));
    // Rounding under half a pixel would hardly show, so four vertices do instead of the 25 used
    // below.
    if (radius < 0.5f) {
        addRect(min, max, color);
        return;
    }
    constexpr int kCornerSteps = 5;
    // The order follows the angle: corner 0 sweeps 0 to 90 degrees round the centre at larger x
    // and y, corner 1 goes on from 90 to 180, and so on. One corner's last point and the next
    // one's first share an angle but not a centre, and the fan's edge between them forms the
    // straight side.
    const Vec2 centers[4] = {{max.x - radius, max.y - radius},
                             {min.x + radius, max.y - radius},
                             {min.x + radius, min.y + radius},
                             {max.x - radius, min.y + radius}};
    const int centerIndex = static_cast<int>(vertices.size());
    vertices.push_back(vertexAt((min + max) * 0.5f, color));
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= kCornerSteps; ++step) {
            const float angle = std::numbers::pi_v<float> * 0.5f *
                                (static_cast<float>(corner) + static_cast<float>(step) / kCornerSteps);
            vertices.push_back(
                vertexAt(centers[corner] + radius * Vec2(std::cos(angle), std::sin(angle)), color));
        }
    }
    const int rim = 4 * (kCornerSteps + 1);
    for (int i = 0; i < rim; ++i) {
        indices.push_back(centerIndex);
        indices.push_back(centerIndex + 1 + i);
        indices.push_back(centerIndex + 1 + (i + 1) % rim);
    }
}

void Mesh::addStrip(std::span<const Vec2> points, std::span<const float> widths,
                    std::span<const Color> colors) {
    // Spans of unequal length are cut to the shortest, so no index runs past an end.
    const std::size_t n = std::min({points.size(), widths.size(), colors.size()});
    if (n < 2) return;
    const int first = static_cast<int>(vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The side direction at a joint is the average of its two segments' normals.
        const Vec2 before = i > 0 ? points[i] - points[i - 1] : Vec2(0.0f);
        const Vec2 after = i + 1 < n ? points[i + 1] - points[i] : Vec2(0.0f);
        Vec2 along = platform::normalizedOrZero(platform::normalizedOrZero(before) +
                                                platform::normalizedOrZero(after));
        // Reached when a point coincides with its neighbours or the ribbon turns straight back, so
        // that the two directions cancel. A fixed direction keeps the ribbon's width there.
        if (along == Vec2(0.0f)) along = Vec2(1.0f, 0.0f);
        const Vec2 side = Vec2(-along.y, along.x) * (widths[i] * 0.5f);
        vertices.push_back(vertexAt(points[i] + side, colors[i]));
        vertices.push_back(vertexAt(points[i] - side, colors[i]));
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const int a = first + static_cast<int>(2 * i);
        // Each point owns two vertices, so segment i uses 2i to 2i + 3: segment 1 gives the
        // triangles 2, 3, 5 and 2, 5, 4.
        for (int k : {0, 1, 3, 0, 3, 2}) indices.push_back(a + k);
    }
}

// Sums the cross products of neighbouring points, wrapping at the end. The unit square from (0, 0)
// counter-clockwise gives 0 + 1 + 1 + 0 = 2, halved to 1. No points give 0.
float signedArea(std::span<const Vec2> points) {
    float twice = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i)
        twice += cross(points[i], points[(i + 1) % points.size()]);
    return 0.5f * twice;
}

bool triangulate(std::span<const Vec2> points, std::vector<int>& out) {
    const float area = signedArea(points);
    if (points.size() < 3 || std::abs(area) < 1e-9f) return false;
    const float winding = area > 0.0f ? 1.0f : -1.0f;
    std::vector<int> remaining(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) remaining[i] = static_cast<int>(i);
    // `out` may already hold the caller's triples; this mark lets a failure remove only those
    // added here.
    const std::size_t firstOut = out.size();

    // Ear clipping: cut off a convex corner that holds no other point, until a triangle is left.
    while (remaining.size() > 3) {
        bool cut = false;
        const std::size_t n = remaining.size();
        // Takes the first ear found, then starts over on the shortened outline. Each cut removes
        // one point, so an outline of n points ends as n - 2 triangles.
        for (std::size_t i = 0; i < n && !cut; ++i) {
            const int ia = remaining[(i + n - 1) % n], ib = remaining[i], ic = remaining[(i + 1) % n];
            const Vec2 a = points[ia], b = points[ib], c = points[ic];
            if (winding * cross(b - a, c - b) <= 0.0f) continue;  // reflex or flat corner
            bool empty = true;
            for (int other : remaining) {
                if (other == ia || other == ib || other == ic) continue;
                if (insideTriangle(points[other], a, b, c, winding)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        if (!cut) {  // self-crossing outline: give up rather than draw garbage
            out.resize(firstOut);
            return false;
        }
    }
    out.insert(out.end(), {remaining[0], remaining[1], remaining[2]});
    return true;
}

}  // namespace app
