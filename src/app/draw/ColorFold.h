#pragma once
// What full-screen veils (a plain translucent image over the whole screen, such as the dimming
// under a dialogue or a panel) do to whatever lies under them: each colour channel times `scale`
// plus `add`. Drawn into the colours beneath, a veil costs nothing, where blending it would touch
// every pixel of the screen once more. Exact for what is blended; light added under a veil is
// dimmed before it sums, so where glow piles up past white it stays brighter than a veil over
// it would leave it.
#include "app/draw/Mesh.h"

namespace app {

struct ColorFold {
    platform::Vec3 scale{1.0f};
    platform::Vec3 add{0.0f};

    /// `next` applied after this one.
    void then(const ColorFold& next);
    bool isIdentity() const { return scale == platform::Vec3(1.0f) && add == platform::Vec3(0.0f); }
    /// True when nothing under it shows (an opaque veil).
    bool hidesAll() const { return scale == platform::Vec3(0.0f); }
    /// A colour drawn by blending (or the background) as it looks under the veils.
    Color blended(const Color& c) const;
    /// Light added over what lies under it, as it looks under the veils.
    Color added(const Color& c) const;
    /// The vertex colours of a mesh drawn with `blend`, as they look under the veils.
    void apply(Mesh& mesh, Blend blend) const;
};

}  // namespace app
