#pragma once
// The names of the vector shapes that sprites, particles and pictures name: one list, which the
// front end's shape library draws in this order (src/app/draw/Shapes.cpp) and the content check
// holds scene files to. A name not in it is drawn as a square.
#include <array>
#include <string_view>

namespace platform {

inline constexpr std::array<std::string_view, 23> kShapeNames{
    "ship",        "ship.heavy",   "ship.scout",  "enemy",        "enemy.drone", "bullet",
    "coin",        "rock",         "block",       "block.debris", "block.boom",  "block.firePower",
    "block.heart", "block.shield", "block.speed", "square",       "circle",      "ring",
    "triangle",    "spark",        "loading",     "enemy.heavy",  "marker"};

}  // namespace platform
