#pragma once
// The camera-to-screen transform: what the follow camera sees, laid onto the window. The camera's
// orthographic size is half the height of the view in world units, as is usual for 2D cameras;
// the width follows from the window's aspect ratio. World y points up, screen y down.
#include "app/draw/Mesh.h"

namespace app {

class WorldView {
  public:
    /// A view centred on `center`, `orthographicSize` world units from centre to top edge (values
    /// at or below 0 are read as 5), onto a screen of `width` x `height` pixels.
    WorldView(Vec2 center, float orthographicSize, int width, int height);

    /// Screen pixels (origin top left, y down) of a world point.
    Vec2 toScreen(Vec2 world) const;
    /// World point under a screen pixel.
    Vec2 toWorld(Vec2 screen) const;
    /// Screen pixels per world unit.
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    Vec2 center() const { return center_; }
    /// Half the visible width and height, in world units.
    Vec2 halfExtent() const;

    /// Where a unit-box shape lands for an object at `position`, turned `degrees` counter-clockwise
    /// and `size` world units across.
    Placement place(Vec2 position, float degrees, Vec2 size) const;
    /// False when a circle of `radius` world units at `position` is wholly off the screen.
    bool mayBeVisible(Vec2 position, float radius) const;

  private:
    Vec2 center_;
    Vec2 screenCenter_;
    float pixelsPerUnit_;
};

}  // namespace app
