/*
 * Resolves a UI element's rectangle from its anchors, size, pivot and offset. Nothing is cached:
 * each query climbs to the nearest ancestor with a rectangle and resolves that one first, so a
 * change higher up shows in the next read. rect() and localPosition() both go through
 * pivotPosition(), which keeps the two views of a placement in agreement.
 */
#include "platform/ui/UiRect.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

namespace platform {

void UiRect::onCreate() {
    scene().system<UiSystem>();
}

void UiRect::fields(FieldVisitor& f) {
    f("anchorMin", anchorMin)("anchorMax", anchorMax)("pivot", pivot);
    f("offset", offset)("size", size, {-100000, 100000})("reachesScreenEdges", reachesScreenEdges);
}

const UiRect* UiRect::parentElement() const {
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (const UiRect* r = p->findComponent<UiRect>()) return r;
    return nullptr;
}

Rect UiRect::parentRect() const {
    if (const UiRect* parent = parentElement()) return parent->rect();
    return scene().system<platform::UiSystem>().safeRect();
}

// On one axis, a parent from 0 to 200 with anchors 0.25 and 0.75, pivot 0.5 and offset 10 gives
// anchors at 50 and 150 and the pivot at 110. With size 20, rect() then spans 120 units from 50.
Vec2 UiRect::pivotPosition(const Rect& parent) const {
    const Vec2 anchorLow = parent.min + anchorMin * parent.size;
    const Vec2 anchorHigh = parent.min + anchorMax * parent.size;
    return anchorLow + (anchorHigh - anchorLow) * pivot + offset;
}

Rect UiRect::rect() const {
    const Rect parent = parentRect();
    const Vec2 extent = (anchorMax - anchorMin) * parent.size + size;
    return {pivotPosition(parent) - pivot * extent, extent};
}

Rect UiRect::drawnRect() const {
    const Rect r = rect();
    if (!reachesScreenEdges) return r;
    const UiSystem& ui = scene().system<platform::UiSystem>();
    const Rect safe = ui.safeRect();
    const Rect screen = ui.canvasRect();
    // Layout sums in floats; a rectangle within a hundredth of a unit of an edge meets it.
    constexpr float kMeets = 0.01f;
    Vec2 low = r.min, high = r.max();
    for (int axis = 0; axis < 2; ++axis) {
        // Each side is tested alone, and min/max only ever widen: a side already past the screen's
        // edge stays there.
        if (low[axis] <= safe.min[axis] + kMeets) low[axis] = std::min(low[axis], screen.min[axis]);
        if (high[axis] >= safe.max()[axis] - kMeets) high[axis] = std::max(high[axis], screen.max()[axis]);
    }
    return {low, high - low};
}

Vec3 UiRect::localPosition() const {
    const UiRect* parent = parentElement();
    const Rect parentArea = parent ? parent->rect() : scene().system<platform::UiSystem>().safeRect();
    // A top element has no parent pivot to measure from, so the safe area's centre stands in.
    const Vec2 parentPivot = parent ? parentArea.min + parent->pivot * parentArea.size : parentArea.center();
    return Vec3(pivotPosition(parentArea) - parentPivot, localZ_);
}

void UiRect::setLocalPosition(Vec3 local) {
    const Vec3 now = localPosition();
    // offset enters the position unscaled, so adding the difference lands exactly there, whatever
    // the anchors.
    offset += Vec2(local) - Vec2(now);
    localZ_ = local.z;
}

}  // namespace platform
