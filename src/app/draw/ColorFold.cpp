/*
 * Folds veils into one scale and offset per channel and works the result into colours and mesh
 * vertices, so that a veil is never blended itself; alpha passes through unchanged.
 */
#include "app/draw/ColorFold.h"

namespace app {

void ColorFold::then(const ColorFold& next) {
    scale *= next.scale;
    // Scaling the earlier offset too gives (c * s1 + a1) * s2 + a2.
    add = add * next.scale + next.add;
}

Color ColorFold::blended(const Color& c) const {
    const platform::Vec3 rgb = platform::Vec3(c.r, c.g, c.b) * scale + add;
    return {rgb.r, rgb.g, rgb.b, c.a};
}

Color ColorFold::added(const Color& c) const {
    return {c.r * scale.r, c.g * scale.g, c.b * scale.b, c.a};
}

void ColorFold::apply(Mesh& mesh, Blend blend) const {
    for (MeshVertex& v : mesh.vertices) {
        const Color c{static_cast<float>(v.r) / 255.0f, static_cast<float>(v.g) / 255.0f,
                      static_cast<float>(v.b) / 255.0f, static_cast<float>(v.a) / 255.0f};
        const MeshVertex folded = vertexAt(v.position, blend == Blend::Additive ? added(c) : blended(c));
        v.r = folded.r;
        v.g = folded.g;
        v.b = folded.b;
    }
}

}  // namespace app
