#pragma once
// The built-in library of vector shapes that sprite renderers name: ship and enemy hulls, bullets,
// blocks with an icon for each kind, rocks, coins and plain forms. Each shape is authored in a unit
// box (-0.5..0.5 on both axes, y up, the nose of a hull pointing up) and triangulated once; drawing
// places it with a Placement and colours it from the renderer's colour.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/draw/Mesh.h"

namespace app {

/// How a vertex of a shape takes its colour from the renderer's colour (its tint).
enum class Shade : std::uint8_t {
    Tint,   ///< the tint itself
    Dark,   ///< the tint, darker (outlines, panels, cockpit frames)
    Light,  ///< the tint mixed with white (highlights)
    Fixed,  ///< the vertex's own colour, with the tint's alpha (icons, flames)
};

struct ShapeVertex {
    Vec2 point{0.0f};  ///< in the unit box
    Shade shade = Shade::Tint;
    Color fixed = Color::white();  ///< read for Shade::Fixed
};

/// A named shape: triangles, three vertices each, in drawing order (later on top).
struct Shape {
    std::string name;
    std::vector<ShapeVertex> triangles;
};

/// The shape called `name`, or nullptr when the library has none.
const Shape* findShape(std::string_view name);
/// Every shape name, in library order (platform::kShapeNames).
std::span<const std::string_view> shapeNames();
/// The shape drawn for an unknown name: a plain square.
const Shape& fallbackShape();

/// The colour a vertex of `shade` takes under `tint`.
Color shadeColor(Shade shade, const Color& tint, const Color& fixed);

/// Appends `shape` placed by `placement` and coloured by `tint` to `mesh`.
void appendShape(Mesh& mesh, const Shape& shape, const Placement& placement, const Color& tint);

}  // namespace app
