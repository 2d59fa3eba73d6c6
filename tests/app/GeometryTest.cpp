// Drawing geometry without a window: triangulation, the shape library, the camera-to-screen
// transform and the star field.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/draw/Mesh.h"
#include "app/draw/Shapes.h"
#include "app/draw/StarField.h"
#include "app/draw/WorldView.h"

namespace {

using app::Mesh;
using app::Vec2;

// Adds the triangles up unsigned, so a triangle that overlaps another or spills outside the
// outline raises the sum instead of cancelling against one of the other winding.
float trianglesArea(const std::vector<Vec2>& points, const std::vector<int>& indices) {
    float area = 0.0f;
    // The bound is written as an addition because size() is unsigned: size() - 2 would wrap round
    // to a huge number for an empty list.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec2 a = points[static_cast<std::size_t>(indices[i])],
                   b = points[static_cast<std::size_t>(indices[i + 1])],
                   c = points[static_cast<std::size_t>(indices[i + 2])];
        // Half the cross product of two edges that start at a. For (0,0), (2,0), (2,1) that is 0.5
        // * |2 * 1 - 0 * 2| = 1.
        area += 0.5f * std::abs((b - a).x * (c - a).y - (b - a).y * (c - a).x);
    }
    return area;
}

TEST(Triangulate, CoversConcavePolygonsExactlyInEitherWinding) {
    // An arrow head (concave at its notch) and an L shape.
    const std::vector<std::vector<Vec2>> polygons{
        {{0, 1}, {1, -1}, {0, -0.3f}, {-1, -1}},
        {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
    };
    // Each polygon is taken by value because the loop reverses it, and the list itself is const.
    for (auto points : polygons) {
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int> indices;
            ASSERT_TRUE(app::triangulate(points, indices));
            // A polygon of n corners splits into n - 2 triangles: the arrow head's 4 corners give
            // 6 indices, the L's 6 corners give 12.
            EXPECT_EQ(indices.size(), 3 * (points.size() - 2));
            // The L is a 2 x 1 foot under a 1 x 2 upright, 4 square units in all. The abs is
            // needed because the two passes wind in opposite directions.
            EXPECT_NEAR(trianglesArea(points, indices), std::abs(app::signedArea(points)), 1e-4f);
            // Gives the second pass the same outline with its corners in the opposite order.
            std::reverse(points.begin(), points.end());
        }
    }
}

TEST(Triangulate, RefusesWhatCannotBeFilled) {
    // The list starts with a marker in it, so a refused call that cleared the list would be
    // noticed as well as one that added to it.
    std::vector<int> indices{7};
    EXPECT_FALSE(app::triangulate(std::vector<Vec2>{{0, 0}, {1, 1}}, indices));
    EXPECT_FALSE(app::triangulate(std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}}, indices));  // flat
    EXPECT_EQ(indices, std::vector<int>{7}) << "nothing appended";
}

TEST(Shapes, EveryShapeIsFilledAndStaysInItsBox) {
    // A set drops repeats, so its final size falls short of the name list's if two shapes share a
    // name.
    std::set<std::string> names;
    for (std::string_view name : app::shapeNames()) {
        SCOPED_TRACE(std::string(name));
        names.insert(std::string(name));
        const app::Shape* shape = app::findShape(name);
        ASSERT_NE(shape, nullptr);
        // An empty list has to be refused by itself, since 0 % 3 is 0 and the loop over the
        // vertices would check nothing.
        ASSERT_FALSE(shape->triangles.empty());
        EXPECT_EQ(shape->triangles.size() % 3, 0u);
        for (const app::ShapeVertex& v : shape->triangles) {
            EXPECT_LE(std::abs(v.point.x), 0.5f + 1e-4f);
            EXPECT_LE(std::abs(v.point.y), 0.5f + 1e-4f);
        }
    }
    EXPECT_EQ(names.size(), app::shapeNames().size()) << "names are unique";
    EXPECT_EQ(app::findShape("no such shape"), nullptr);
    EXPECT_EQ(app::fallbackShape().name, "square");
}

TEST(Shapes, TheGameFindsAShapeForEachKindOfThing) {
    // A plain EXPECT lets the loop go on after a miss, so one run reports every name that has no
    // shape.
    for (const char* name : {"ship", "enemy", "bullet", "coin", "rock", "block", "block.debris", "block.boom",
                             "block.firePower", "block.heart", "block.shield", "block.speed"})
        EXPECT_NE(app::findShape(name), nullptr) << name;
}

TEST(Shapes, AppendPlacesTintsAndShadesEachVertex) {
    Mesh mesh;
    // The placement holds a centre and where the shape's unit x and y axes land. The corner (0.5,
    // 0.5) goes to (100 + 0.5 * 20, 50 - 0.5 * 10) = (110, 45).
    const app::Placement placement{{100, 50}, {20, 0}, {0, -10}};  // 20 x 10 pixels, y down
    const platform::Color tint{0.8f, 0.4f, 0.2f, 0.5f};
    const app::Shape& square = *app::findShape("square");
    app::appendShape(mesh, square, placement, tint);
    // Vertices are not shared between triangles, so there is one vertex and one index for each
    // triangle corner.
    ASSERT_EQ(mesh.vertices.size(), square.triangles.size());
    ASSERT_EQ(mesh.indices.size(), square.triangles.size());
    for (const app::MeshVertex& v : mesh.vertices) {
        EXPECT_NEAR(std::abs(v.position.x - 100.0f), 10.0f, 1e-4f);
        EXPECT_NEAR(std::abs(v.position.y - 50.0f), 5.0f, 1e-4f);
        // Channels become bytes by rounding: 0.8 * 255 is 204, and 0.5 * 255 = 127.5 comes out as
        // 128, where cutting off would give 127.
        EXPECT_EQ(v.r, 204);
        EXPECT_EQ(v.a, 128);
    }
    // Dark halves the tint's 0.8 to 0.4. Fixed keeps its own green and takes only the tint's
    // opacity.
    EXPECT_EQ(app::shadeColor(app::Shade::Dark, tint, {}).r, 0.4f);
    EXPECT_EQ(app::shadeColor(app::Shade::Fixed, tint, {0, 1, 0, 1}), (platform::Color{0, 1, 0, 0.5f}));
}

TEST(MeshPrimitives, CircleGlowAndStrip) {
    Mesh mesh;
    mesh.addGlow({0, 0}, 10, {1, 1, 1, 1}, 8);
    // One centre vertex, which comes first, and one for each of the 8 segments on the rim.
    EXPECT_EQ(mesh.vertices.size(), 9u);
    EXPECT_EQ(mesh.vertices[0].a, 255);
    EXPECT_EQ(mesh.vertices[1].a, 0) << "a glow fades out to its rim";
    mesh.clear();
    mesh.addCircle({0, 0}, 10, {1, 1, 1, 1}, 8);
    EXPECT_EQ(mesh.vertices[1].a, 255) << "a disc does not";

    mesh.clear();
    const std::vector<Vec2> points{{0, 0}, {10, 0}, {20, 0}};
    const std::vector<float> widths{4, 2, 0};
    const std::vector<platform::Color> colors(3, platform::Color::white());
    mesh.addStrip(points, widths, colors);
    // Each of the 3 points gives a left and a right vertex, even the last with width 0. The 2
    // stretches between them take 2 triangles each, so 12 indices.
    EXPECT_EQ(mesh.vertices.size(), 6u);
    EXPECT_EQ(mesh.indices.size(), 12u);
    EXPECT_FLOAT_EQ(std::abs(mesh.vertices[0].position.y - mesh.vertices[1].position.y), 4.0f);
    mesh.clear();
    mesh.addStrip(std::vector<Vec2>{{0, 0}}, std::vector<float>{1}, std::vector<platform::Color>{{}});
    EXPECT_TRUE(mesh.empty()) << "one point makes no ribbon";
}

TEST(WorldView, MapsTheCameraViewOntoTheScreen) {
    // The size 5 is half the view's height, so 900 / (2 * 5) = 90.
    const app::WorldView view({10, 5}, 5.0f, 1600, 900);  // 10 units tall: 90 pixels a unit
    EXPECT_FLOAT_EQ(view.pixelsPerUnit(), 90.0f);
    EXPECT_EQ(view.toScreen({10, 5}), Vec2(800, 450));
    EXPECT_EQ(view.toScreen({11, 6}), Vec2(890, 360)) << "world y up is screen y down";
    EXPECT_EQ(view.toWorld(view.toScreen({3, -2})), Vec2(3, -2));
    // Half the screen's width is 800 / 90 = 8.89 units, so 8.8 is inside and 9.0 outside. A radius
    // of 0.5 reaches back to 8.5 and counts as visible again.
    EXPECT_TRUE(view.mayBeVisible({10 + 8.8f, 5}, 0.0f));
    EXPECT_FALSE(view.mayBeVisible({10 + 9.0f, 5}, 0.0f));
    EXPECT_TRUE(view.mayBeVisible({10 + 9.0f, 5}, 0.5f));

    // A shape's nose (unit +y) turned 90 degrees counter-clockwise points left on the screen.
    const app::Placement p = view.place({10, 5}, 90.0f, {1, 2});
    // The height of 2 puts the nose 0.5 * 2 = 1 unit from the centre, which is 90 pixels.
    const Vec2 nose = p.apply({0, 0.5f});
    EXPECT_NEAR(nose.x, 800 - 90, 1e-3f);
    EXPECT_NEAR(nose.y, 450, 1e-3f);

    EXPECT_FLOAT_EQ(app::WorldView({0, 0}, 0.0f, 100, 100).pixelsPerUnit(), 10.0f) << "size 0 reads as 5";
}

TEST(StarField, DensityThinsTheFieldAndLayersMoveAtTheirOwnPace) {
    const app::StarField field;
    Mesh full, sparse;
    const app::WorldView view({0, 0}, 5.0f, 1280, 720);
    field.draw(full, view, 1.0f);
    field.draw(sparse, view, 0.3f);
    EXPECT_GT(full.vertices.size(), 0u);
    EXPECT_LT(sparse.vertices.size(), full.vertices.size() / 2);
    Mesh none;
    field.draw(none, view, 0.0f);
    EXPECT_TRUE(none.empty());

    // Moving the camera moves a far star less than a near one. On a square screen every star of
    // the tile is on it, so star i is the i-th square of the mesh.
    const app::WorldView square({0, 0}, 5.0f, 720, 720), moved({1, 0}, 5.0f, 720, 720);
    full.clear();
    field.draw(full, square, 1.0f);
    Mesh after;
    field.draw(after, moved, 1.0f);
    // Four vertices a star is what lets shift() find star i at vertex 4 * i.
    ASSERT_EQ(full.vertices.size(), 4u * field.stars().size());
    // Returns how many pixels a star of the layer moved left when the camera went one unit right.
    // A star that wrapped to the far side gives a negative difference and is passed over.
    auto shift = [&](int layer) {
        for (std::size_t i = 0; i < field.stars().size(); ++i)
            if (field.stars()[i].layer == layer) {
                const float d = full.vertices[4 * i].position.x - after.vertices[4 * i].position.x;
                if (d > 0.0f) return d;  // a star that did not wrap round the tile
            }
        return 0.0f;
    };
    // The camera moved 1 unit at 720 / 10 = 72 pixels a unit, and each layer shows its own
    // fraction of that.
    EXPECT_NEAR(shift(0), 72.0f * app::StarField::kParallax[0], 0.01f);
    EXPECT_NEAR(shift(2), 72.0f * app::StarField::kParallax[2], 0.01f);
}

}  // namespace
