#pragma once
// The parallax star field behind everything: a few layers of stars, each layer moving at a
// fraction of the camera's speed so that the far stars drift slowly and the near ones quickly.
// Stars repeat on a tile per layer, so the field is endless and costs the same everywhere.
#include <cstdint>
#include <vector>

#include "app/draw/Mesh.h"
#include "app/draw/WorldView.h"

namespace app {

class StarField {
  public:
    /// Stars in one screen-sized area at full density, over all layers.
    static constexpr int kStarsPerScreen = 240;

    /// A field with a fixed pattern from `seed`.
    explicit StarField(std::uint32_t seed = 7);

    /// Appends the visible stars to `mesh`: `density` (0..1) of them, seen through `view`.
    void draw(Mesh& mesh, const WorldView& view, float density) const;

    struct Star {
        Vec2 position;     ///< in the unit tile, 0..1 on both axes
        float size;        ///< pixels across
        float brightness;  ///< 0..1
        int layer;
    };
    const std::vector<Star>& stars() const { return stars_; }

    /// How much of the camera's motion each layer follows, far to near.
    static constexpr float kParallax[3] = {0.1f, 0.3f, 0.6f};

  private:
    std::vector<Star> stars_;
};

}  // namespace app
