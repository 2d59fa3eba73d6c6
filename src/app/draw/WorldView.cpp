/*
 * Converts between world units and screen pixels with one scale for both axes, set in the
 * constructor from half the screen height, so a wider window shows more world instead of
 * stretching it.
 */
#include "app/draw/WorldView.h"

#include <algorithm>
#include <cmath>

namespace app {

WorldView::WorldView(Vec2 center, float orthographicSize, int width, int height)
    : center_(center),
      screenCenter_(0.5f * static_cast<float>(std::max(width, 1)),
                    0.5f * static_cast<float>(std::max(height, 1))) {
    // NaN and infinity also fall back to 5. A 600 pixel high screen at size 5 gives 300 / 5 = 60
    // pixels per unit.
    const float size = orthographicSize > 0.0f && std::isfinite(orthographicSize) ? orthographicSize : 5.0f;
    pixelsPerUnit_ = screenCenter_.y / size;
}

Vec2 WorldView::toScreen(Vec2 world) const {
    const Vec2 d = (world - center_) * pixelsPerUnit_;
    return {screenCenter_.x + d.x, screenCenter_.y - d.y};
}

Vec2 WorldView::toWorld(Vec2 screen) const {
    return center_ + Vec2(screen.x - screenCenter_.x, screenCenter_.y - screen.y) / pixelsPerUnit_;
}

Vec2 WorldView::halfExtent() const {
    return screenCenter_ / pixelsPerUnit_;
}

Placement WorldView::place(Vec2 position, float degrees, Vec2 size) const {
    const float radians = glm::radians(degrees);
    const Vec2 right(std::cos(radians), std::sin(radians));  // the object's x axis, in the world
    const Vec2 up(-right.y, right.x);
    // Screen y runs down, so every world direction flips its y.
    const Vec2 screenRight = Vec2(right.x, -right.y) * (size.x * pixelsPerUnit_);
    // At 0 degrees this is (0, -size.y * scale), which points to the top of the screen.
    const Vec2 screenUp = Vec2(up.x, -up.y) * (size.y * pixelsPerUnit_);
    return {toScreen(position), screenRight, screenUp};
}

// Tests against the view rectangle grown by the radius, so a circle just outside a corner can
// still pass.
bool WorldView::mayBeVisible(Vec2 position, float radius) const {
    const Vec2 d = glm::abs(position - center_);
    const Vec2 reach = halfExtent() + Vec2(std::max(radius, 0.0f));
    return d.x <= reach.x && d.y <= reach.y;
}

}  // namespace app
