#pragma once
// Triangles drawn straight into a 32-bit ARGB surface, row by row over the pixels they cover:
// what the offscreen canvas draws its meshes with. SDL's software renderer blends each
// translucent triangle through a surface of its own as large as the triangle's bounds, and adds
// light through its slowest blitter; here a pixel is touched once, and only inside a triangle.
// A pixel belongs to a triangle when its centre lies inside it, or on its left or top edge, so
// triangles that share an edge cover each pixel along it once: a translucent strip shows no seams.
#include <SDL.h>

#include "app/draw/Mesh.h"

namespace app {

/// Draws the triangles of `mesh` into `target` (SDL_PIXELFORMAT_ARGB8888) with `blend`: alpha
/// blended or added. With `mask` (a white texture's pixels, ARGB8888 too), each pixel's alpha is
/// scaled by the mask's alpha at its interpolated texture coordinate (nearest texel), as a white
/// texture tinted by the vertex colours shows. Triangles off the surface, degenerate or not
/// finite draw nothing.
void rasterize(SDL_Surface& target, const Mesh& mesh, Blend blend, const SDL_Surface* mask = nullptr);

/// Lays `picture` (ARGB8888, colours multiplied by their alpha) over `target` with its top left
/// corner at `x`, `y`, pixel for pixel; what falls off the target is left out.
void blendPicture(SDL_Surface& target, const SDL_Surface& picture, int x, int y);

}  // namespace app
