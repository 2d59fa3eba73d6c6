/*
 * Builds a fixed library of named shapes from coloured outlines and turns a shape, a placement and
 * a tint into mesh triangles. Each shape function chains parts on a ShapeBuilder, which cuts every
 * outline into triangles; all points lie within -0.5..0.5 of the origin, with y pointing up. The
 * library is filled on the first lookup and only read after that. A caller finds a shape by name
 * and passes it to appendShape, which places its vertices and settles their colours. Parts are
 * stored in the order they are added, and that order decides which one lies on top.
 */
#include "app/draw/Shapes.h"

#include "platform/view/ShapeNames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace app {

namespace {

// Angles are worked out in float, so pi is taken as a float too.
constexpr float kPi = std::numbers::pi_v<float>;

/// Builds one shape part by part; every part is a closed outline filled with one shade.
class ShapeBuilder {
  public:
    /// A filled simple polygon (either winding).
    ShapeBuilder& polygon(std::vector<Vec2> points, Shade shade, Color fixed = Color::white()) {
        // Every index is expanded into a vertex of its own, so three entries in a row make one
        // triangle and a shape needs no index list. An outline that triangulate turns down adds
        // nothing, and the chain goes on without that part.
        std::vector<int> indices;
        if (triangulate(points, indices))
            for (int i : indices)
                shape_.triangles.push_back({points[static_cast<std::size_t>(i)], shade, fixed});
        return *this;
    }
    /// The same polygon mirrored about x = 0: authored as its right half, from top to bottom.
    ShapeBuilder& mirrored(std::vector<Vec2> rightHalf, Shade shade, Color fixed = Color::white()) {
        // The right half is followed by its mirror image in reverse order, which closes the
        // outline back at the first point. Points at exactly x = 0 are not repeated: the scout's
        // four points, two of them on the axis, become six. A half that starts off the axis, like
        // the fighter's flame at x = 0.05, gets a flat edge across it.
        std::vector<Vec2> points = rightHalf;
        for (auto it = rightHalf.rbegin(); it != rightHalf.rend(); ++it)
            if (it->x != 0.0f) points.push_back(Vec2(-it->x, it->y));
        return polygon(std::move(points), shade, fixed);
    }
    // The corners lie on the radius, so the sides run slightly inside the true circle: about 0.004
    // at radius 0.5 with 24 sides. Small dots make do with 8 to 16.
    ShapeBuilder& circle(Vec2 center, float radius, Shade shade, Color fixed = Color::white(),
                         int segments = 24) {
        return polygon(regular(center, radius, segments, 0.0f), shade, fixed);
    }
    /// A band between two radii, all the way round or over `sweep` radians counter-clockwise from
    /// the right.
    ShapeBuilder& ring(Vec2 center, float outer, float inner, Shade shade, int segments = 24,
                       float sweep = 2.0f * kPi) {
        // A full band has a hole and so is no simple polygon; it is built from one four-cornered
        // piece per segment. No fixed colour is passed on, so Shade::Fixed would give white.
        for (int i = 0; i < segments; ++i) {
            const float a0 = sweep * static_cast<float>(i) / static_cast<float>(segments);
            // The end angle uses the same formula as the next segment's start, so neighbouring
            // pieces share the same corners and leave no gap.
            const float a1 = sweep * static_cast<float>(i + 1) / static_cast<float>(segments);
            const Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
            // Inner, outer, outer, inner walks round the piece; any order that swaps the last two
            // would make the outline cross itself.
            polygon({center + d0 * inner, center + d0 * outer, center + d1 * outer, center + d1 * inner},
                    shade);
        }
        return *this;
    }
    /// A star of `points` tips between radii `outer` and `inner`, one tip pointing up.
    ShapeBuilder& star(Vec2 center, float outer, float inner, int points, Shade shade,
                       Color fixed = Color::white()) {
        std::vector<Vec2> outline;
        // Tips and notches alternate, so there are twice as many corners as tips. With 4 points
        // the corners are 45 degrees apart: tips at 90, 180, 270 and 360 degrees, notches halfway
        // between.
        for (int i = 0; i < 2 * points; ++i) {
            const float angle = kPi * 0.5f + kPi * static_cast<float>(i) / static_cast<float>(points);
            outline.push_back(center + (i % 2 == 0 ? outer : inner) * Vec2(std::cos(angle), std::sin(angle)));
        }
        return polygon(std::move(outline), shade, fixed);
    }
    ShapeBuilder& rect(Vec2 min, Vec2 max, Shade shade, Color fixed = Color::white()) {
        return polygon({min, {max.x, min.y}, max, {min.x, max.y}}, shade, fixed);
    }
    ShapeBuilder& line(Vec2 a, Vec2 b, float width, Shade shade, Color fixed = Color::white()) {
        // The direction from `a` to `b` turned a quarter turn counter-clockwise and cut to half
        // the width: a line to the right of width 0.06 gets (0, 0.03). The ends are cut square at
        // `a` and `b`, not extended beyond them.
        const Vec2 side = platform::normalizedOrZero(Vec2(a.y - b.y, b.x - a.x)) * (width * 0.5f);
        return polygon({a + side, b + side, b - side, a - side}, shade, fixed);
    }

    // Moves the finished shape out, so it comes last in a chain. Returning by value lets the chain
    // start from a temporary builder. The name is still unset here; Library fills it in.
    Shape take() { return std::move(shape_); }

    // `turn` is the angle of the first corner, and the others follow counter-clockwise. Being
    // static, it can supply an outline while a chain is being written.
    static std::vector<Vec2> regular(Vec2 center, float radius, int sides, float turn) {
        std::vector<Vec2> points;
        for (int i = 0; i < sides; ++i) {
            const float angle = turn + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
            points.push_back(center + radius * Vec2(std::cos(angle), std::sin(angle)));
        }
        return points;
    }

  private:
    Shape shape_;
};

// These reach the screen only through Shade::Fixed, which keeps their red, green and blue whatever
// the tint; other shades ignore them.
constexpr Color kFlame{1.0f, 0.55f, 0.1f, 1.0f};
constexpr Color kCockpit{0.55f, 0.9f, 1.0f, 1.0f};
constexpr Color kHeart{1.0f, 0.25f, 0.35f, 1.0f};
constexpr Color kShield{0.35f, 0.75f, 1.0f, 1.0f};
constexpr Color kSpeed{1.0f, 0.9f, 0.2f, 1.0f};
constexpr Color kBoom{1.0f, 0.35f, 0.1f, 1.0f};
constexpr Color kIconDark{0.1f, 0.1f, 0.12f, 1.0f};

// ---- hulls ----

Shape fighter() {
    // The dark outline comes first and a smaller tinted one over it, which leaves a dark rim.
    // Swapping the two would hide the tinted part; the cockpit and flame follow for the same
    // reason.
    return ShapeBuilder()
        .mirrored({{0.0f, 0.5f},
                   {0.12f, 0.1f},
                   {0.45f, -0.25f},
                   {0.45f, -0.4f},
                   {0.15f, -0.3f},
                   {0.1f, -0.45f},
                   {0.0f, -0.38f}},
                  Shade::Dark)
        .mirrored(
            {{0.0f, 0.42f}, {0.09f, 0.08f}, {0.38f, -0.24f}, {0.38f, -0.32f}, {0.12f, -0.24f}, {0.0f, -0.3f}},
            Shade::Tint)
        .mirrored({{0.0f, 0.26f}, {0.05f, 0.05f}, {0.0f, -0.05f}}, Shade::Fixed, kCockpit)
        .mirrored({{0.05f, -0.38f}, {0.08f, -0.46f}, {0.0f, -0.5f}}, Shade::Fixed, kFlame)
        .take();
}

Shape heavy() {
    return ShapeBuilder()
        .mirrored({{0.0f, 0.5f},
                   {0.2f, 0.35f},
                   {0.25f, 0.0f},
                   {0.48f, -0.1f},
                   {0.48f, -0.42f},
                   {0.2f, -0.35f},
                   {0.0f, -0.42f}},
                  Shade::Dark)
        .mirrored({{0.0f, 0.42f},
                   {0.15f, 0.3f},
                   {0.19f, -0.04f},
                   {0.4f, -0.14f},
                   {0.4f, -0.34f},
                   {0.16f, -0.28f},
                   {0.0f, -0.34f}},
                  Shade::Tint)
        .mirrored({{0.0f, 0.3f}, {0.08f, 0.2f}, {0.06f, 0.05f}, {0.0f, 0.02f}}, Shade::Fixed, kCockpit)
        .rect({-0.3f, -0.5f}, {-0.18f, -0.38f}, Shade::Fixed, kFlame)
        .rect({0.18f, -0.5f}, {0.3f, -0.38f}, Shade::Fixed, kFlame)
        .take();
}

Shape scout() {
    return ShapeBuilder()
        .mirrored({{0.0f, 0.5f}, {0.22f, -0.2f}, {0.3f, -0.5f}, {0.0f, -0.3f}}, Shade::Dark)
        .mirrored({{0.0f, 0.4f}, {0.16f, -0.18f}, {0.22f, -0.4f}, {0.0f, -0.24f}}, Shade::Tint)
        .mirrored({{0.0f, 0.2f}, {0.05f, 0.0f}, {0.0f, -0.06f}}, Shade::Fixed, kCockpit)
        .take();
}

Shape enemy() {
    return ShapeBuilder()
        .mirrored({{0.0f, 0.5f},
                   {0.2f, 0.2f},
                   {0.5f, 0.3f},
                   {0.35f, -0.15f},
                   {0.45f, -0.5f},
                   {0.1f, -0.3f},
                   {0.0f, -0.4f}},
                  Shade::Dark)
        .mirrored({{0.0f, 0.4f},
                   {0.16f, 0.14f},
                   {0.38f, 0.18f},
                   {0.27f, -0.13f},
                   {0.34f, -0.38f},
                   {0.08f, -0.22f},
                   {0.0f, -0.3f}},
                  Shade::Tint)
        .circle({0.0f, 0.05f}, 0.08f, Shade::Fixed, {1.0f, 0.2f, 0.15f, 1.0f}, 12)
        .take();
}

// A broad armoured hull with three gun pods: the wave's heavy.
Shape heavyEnemy() {
    // An eighth of pi puts the octagon's corners at 22.5, 67.5 degrees and so on, so it has flat
    // sides at the top, bottom, left and right.
    return ShapeBuilder()
        .polygon(ShapeBuilder::regular({0.0f, 0.0f}, 0.5f, 8, kPi / 8.0f), Shade::Dark)
        .polygon(ShapeBuilder::regular({0.0f, 0.0f}, 0.4f, 8, kPi / 8.0f), Shade::Tint)
        .mirrored({{0.0f, 0.5f}, {0.08f, 0.5f}, {0.08f, 0.25f}, {0.0f, 0.25f}}, Shade::Light)
        .mirrored({{0.3f, 0.45f}, {0.38f, 0.45f}, {0.38f, 0.2f}, {0.3f, 0.2f}}, Shade::Light)
        .circle({0.0f, -0.05f}, 0.14f, Shade::Fixed, {1.0f, 0.2f, 0.15f, 1.0f}, 12)
        .take();
}

Shape drone() {
    // Starting at half of pi puts one corner of the hexagon straight up, where the light nose
    // piece sits.
    return ShapeBuilder()
        .polygon(ShapeBuilder::regular({0.0f, 0.0f}, 0.5f, 6, kPi / 2.0f), Shade::Dark)
        .polygon(ShapeBuilder::regular({0.0f, 0.0f}, 0.4f, 6, kPi / 2.0f), Shade::Tint)
        .mirrored({{0.0f, 0.5f}, {0.1f, 0.3f}, {0.0f, 0.25f}}, Shade::Light)
        .circle({0.0f, 0.0f}, 0.13f, Shade::Fixed, {1.0f, 0.2f, 0.15f, 1.0f}, 12)
        .take();
}

// ---- projectiles and pickups ----

Shape bullet() {
    return ShapeBuilder()
        .mirrored({{0.0f, 0.5f}, {0.5f, 0.25f}, {0.5f, -0.5f}, {0.0f, -0.5f}}, Shade::Tint)
        .mirrored({{0.0f, 0.4f}, {0.25f, 0.2f}, {0.25f, -0.3f}, {0.0f, -0.3f}}, Shade::Light)
        .take();
}

Shape coin() {
    return ShapeBuilder()
        .circle({0.0f, 0.0f}, 0.5f, Shade::Dark)
        .circle({0.0f, 0.0f}, 0.42f, Shade::Tint)
        .rect({-0.06f, -0.25f}, {0.06f, 0.25f}, Shade::Light)
        .take();
}

Shape rock() {
    // The outline is lopsided, so all of it is written out. The inner one is the outer scaled to
    // about 0.8; the two must change together to keep the rim even. White is passed to the dots
    // only to reach the segment count, as Shade::Dark ignores it.
    return ShapeBuilder()
        .polygon({{0.1f, 0.5f},
                  {0.42f, 0.3f},
                  {0.5f, -0.05f},
                  {0.3f, -0.45f},
                  {-0.1f, -0.5f},
                  {-0.45f, -0.3f},
                  {-0.5f, 0.1f},
                  {-0.3f, 0.42f}},
                 Shade::Dark)
        .polygon({{0.08f, 0.4f},
                  {0.34f, 0.24f},
                  {0.4f, -0.04f},
                  {0.24f, -0.36f},
                  {-0.08f, -0.4f},
                  {-0.36f, -0.24f},
                  {-0.4f, 0.08f},
                  {-0.24f, 0.34f}},
                 Shade::Tint)
        .circle({-0.12f, 0.1f}, 0.08f, Shade::Dark, Color::white(), 8)
        .circle({0.15f, -0.15f}, 0.06f, Shade::Dark, Color::white(), 8)
        .take();
}

// ---- blocks: a framed tile with an icon for its kind ----

ShapeBuilder blockFrame() {
    // Returns an unfinished builder, so each block adds its icon on top of the frame and then
    // calls take. The frame is 0.08 wide: an icon kept within 0.42 of the centre does not touch
    // it.
    ShapeBuilder b;
    b.rect({-0.5f, -0.5f}, {0.5f, 0.5f}, Shade::Dark).rect({-0.42f, -0.42f}, {0.42f, 0.42f}, Shade::Tint);
    return b;
}

Shape plainBlock() {
    return blockFrame().rect({-0.42f, 0.3f}, {0.42f, 0.42f}, Shade::Light).take();
}

Shape debrisBlock() {
    return blockFrame()
        .line({-0.3f, 0.35f}, {-0.05f, 0.0f}, 0.06f, Shade::Dark)
        .line({-0.05f, 0.0f}, {0.1f, 0.15f}, 0.06f, Shade::Dark)
        .line({-0.05f, 0.0f}, {0.05f, -0.35f}, 0.06f, Shade::Dark)
        .line({0.05f, -0.15f}, {0.3f, -0.25f}, 0.05f, Shade::Dark)
        .take();
}

Shape boomBlock() {
    return blockFrame()
        .star({0.0f, 0.0f}, 0.36f, 0.18f, 8, Shade::Fixed, kBoom)
        .star({0.0f, 0.0f}, 0.2f, 0.1f, 8, Shade::Fixed, kSpeed)
        .take();
}

Shape firePowerBlock() {
    return blockFrame()
        .polygon({{0.0f, 0.36f},
                  {0.16f, 0.1f},
                  {0.22f, -0.12f},
                  {0.12f, -0.3f},
                  {-0.12f, -0.3f},
                  {-0.22f, -0.12f},
                  {-0.12f, 0.06f},
                  {-0.06f, -0.02f}},
                 Shade::Fixed, kFlame)
        .polygon({{0.02f, 0.08f}, {0.1f, -0.12f}, {0.06f, -0.24f}, {-0.06f, -0.24f}, {-0.1f, -0.12f}},
                 Shade::Fixed, kSpeed)
        .take();
}

Shape heartBlock() {
    // The parts overlap in one opaque colour, so at a tint of full alpha their joints do not show.
    return blockFrame()
        .circle({-0.12f, 0.08f}, 0.14f, Shade::Fixed, kHeart, 16)
        .circle({0.12f, 0.08f}, 0.14f, Shade::Fixed, kHeart, 16)
        .polygon({{-0.25f, 0.03f}, {0.25f, 0.03f}, {0.0f, -0.3f}}, Shade::Fixed, kHeart)
        .take();
}

Shape shieldBlock() {
    return blockFrame()
        .mirrored({{0.0f, 0.34f}, {0.26f, 0.24f}, {0.22f, -0.08f}, {0.0f, -0.34f}}, Shade::Fixed, kShield)
        .mirrored({{0.0f, 0.22f}, {0.14f, 0.16f}, {0.12f, -0.05f}, {0.0f, -0.2f}}, Shade::Fixed, kIconDark)
        .take();
}

Shape speedBlock() {
    return blockFrame()
        .polygon(
            {{-0.28f, 0.3f}, {-0.06f, 0.3f}, {0.16f, 0.0f}, {-0.06f, -0.3f}, {-0.28f, -0.3f}, {-0.06f, 0.0f}},
            Shade::Fixed, kSpeed)
        .polygon({{0.0f, 0.3f}, {0.1f, 0.3f}, {0.32f, 0.0f}, {0.1f, -0.3f}, {0.0f, -0.3f}, {0.22f, 0.0f}},
                 Shade::Fixed, kSpeed)
        .take();
}

// ---- plain forms (UI pieces, particles, placeholders) ----

Shape square() {
    // A single Tint part shows exactly the colour it is drawn with.
    return ShapeBuilder().rect({-0.5f, -0.5f}, {0.5f, 0.5f}, Shade::Tint).take();
}
Shape circle() {
    return ShapeBuilder().circle({0.0f, 0.0f}, 0.5f, Shade::Tint, Color::white(), 32).take();
}
Shape ringShape() {
    return ShapeBuilder().ring({0.0f, 0.0f}, 0.5f, 0.4f, Shade::Tint, 32).take();
}
// Three quarters of a ring, so that its turning shows.
Shape loadingCircle() {
    // The sweep starts at the right and runs counter-clockwise to the bottom, leaving the lower
    // right quarter open; each of the 24 pieces spans 11.25 degrees.
    return ShapeBuilder().ring({0.0f, 0.0f}, 0.5f, 0.38f, Shade::Tint, 24, 1.5f * kPi).take();
}
Shape triangle() {
    return ShapeBuilder().polygon({{0.0f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}}, Shade::Tint).take();
}
// The edge marker that points to an enemy off the screen: a bright dot in a ring.
Shape marker() {
    return ShapeBuilder()
        .ring({0.0f, 0.0f}, 0.5f, 0.36f, Shade::Tint, 24)
        .circle({0.0f, 0.0f}, 0.22f, Shade::Light, Color::white(), 16)
        .take();
}
Shape spark() {
    return ShapeBuilder().star({0.0f, 0.0f}, 0.5f, 0.12f, 4, Shade::Tint).take();
}

using Build = Shape (*)();

/// The shapes in the order of their names in platform::kShapeNames: the i-th draws the i-th name.
constexpr std::array<Build, platform::kShapeNames.size()> kBuilders{
    fighter,    heavy,       scout,     enemy,          drone,         bullet,      coin,       rock,
    plainBlock, debrisBlock, boomBlock, firePowerBlock, heartBlock,    shieldBlock, speedBlock, square,
    circle,     ringShape,   triangle,  spark,          loadingCircle, heavyEnemy,  marker};

// Owns every shape, and an index by name that points into the vector. The vector must not change
// once the index is built, and a copy's index would still point at the original's shapes.
struct Library {
    std::vector<Shape> shapes;

    Library() {
        shapes.reserve(kBuilders.size());
        // Position alone ties a builder to its name. The array takes its length from the name
        // list, so a name added without a builder leaves a null function pointer at the end, which
        // this loop would call.
        for (std::size_t i = 0; i < kBuilders.size(); ++i) {
            shapes.push_back(kBuilders[i]());
            shapes.back().name = platform::kShapeNames[i];
        }
        // Done only after the last push_back, since growing the vector could move the shapes and
        // leave these pointers dangling.
        for (const Shape& s : shapes) byName.emplace(s.name, &s);
    }
    std::unordered_map<std::string_view, const Shape*> byName;  // every sprite looks its shape up each frame
};

const Library& library() {
    // Built once, on the first call, even if several threads arrive together. The shapes then stay
    // in place until the program ends, so callers may keep pointers to them.
    static const Library lib;
    return lib;
}

}  // namespace

// Names must match exactly; an unknown one gives null, which the caller has to handle.
const Shape* findShape(std::string_view name) {
    const auto& byName = library().byName;
    const auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}

// Reads the name table directly and so does not build the library.
std::span<const std::string_view> shapeNames() {
    return platform::kShapeNames;
}

const Shape& fallbackShape() {
    // Dereferenced without a check, so "square" has to stay among the shape names.
    return *findShape("square");
}

// Dark halves the tint and Light goes halfway to white: a channel of 0.8 becomes 0.4 or 0.9. Fixed
// ignores the tint's colour but multiplies in its alpha, so a whole shape fades together.
Color shadeColor(Shade shade, const Color& tint, const Color& fixed) {
    switch (shade) {
        case Shade::Tint:
            return tint;
        case Shade::Dark:
            return {tint.r * 0.5f, tint.g * 0.5f, tint.b * 0.5f, tint.a};
        case Shade::Light:
            return {0.5f + tint.r * 0.5f, 0.5f + tint.g * 0.5f, 0.5f + tint.b * 0.5f, tint.a};
        case Shade::Fixed:
            return {fixed.r, fixed.g, fixed.b, fixed.a * tint.a};
    }
    // Reached only by a value that none of the cases names.
    return tint;
}

void appendShape(Mesh& mesh, const Shape& shape, const Placement& placement, const Color& tint) {
    // Taken before anything is added, so the new indices count from the mesh's existing vertices:
    // with 4 already there, a six-vertex shape gets indices 4 to 9.
    const int first = static_cast<int>(mesh.vertices.size());
    for (const ShapeVertex& v : shape.triangles)
        mesh.vertices.push_back(vertexAt(placement.apply(v.point), shadeColor(v.shade, tint, v.fixed)));
    const int count = static_cast<int>(shape.triangles.size());
    // One index per vertex, with no corner shared. rasterize recognises a rectangle by the indices
    // its two triangles share, so shapes added here are drawn triangle by triangle, even a square.
    for (int i = 0; i < count; ++i) mesh.indices.push_back(first + i);
}

}  // namespace app
