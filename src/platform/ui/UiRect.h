#pragma once
// UI rectangles: where a UI element sits on the screen. Layout is in UI units on a canvas laid
// out against the scene's reference resolution (see UiSystem) with x right and y up, the origin
// at the canvas's bottom left. A rectangle is placed in its parent's rectangle (the nearest
// ancestor with a UiRect, else the whole canvas) the usual way:
//   - its anchors (anchorMin, anchorMax) are fractions of the parent rectangle; equal anchors pin
//     the element to one point, different ones stretch it with the parent;
//   - size is added to the anchors' span to give its size;
//   - pivot is the point of the element (fractions of its own size) that the anchored position
//     places, relative to the anchors' reference point (the anchors' span at the pivot fraction).
// The UI's top elements are placed in the safe area (UiSystem::safeRect), clear of a phone's notch
// and home bar. A backdrop that should cover those strips too sets reachesScreenEdges: it is
// drawn and hit out to the screen's edge on each side where it meets the safe area's edge, while
// what lies inside it is still placed in its rectangle.
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace platform {

class UiRect final : public UiElement {
  public:
    QUORVANE_COMPONENT(UiRect)

    UiRect() { markAsUiElement(); }
    /// A scene with UI routes input from its first frame: the rectangle makes the scene's UiSystem.
    void onCreate() override;

    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 offset{0.0f};
    Vec2 size{100.0f};
    /// True: drawn and hit out to the screen's edges where the rectangle meets the safe area's.
    bool reachesScreenEdges = false;

    void fields(FieldVisitor& f) override;

    /// The rectangle on the canvas, in UI units, for the current screen size.
    Rect rect() const override;
    float width() const { return rect().width(); }
    float height() const { return rect().height(); }
    /// Where it is drawn and hit, in UI units: rect(), widened for reachesScreenEdges.
    Rect drawnRect() const override;

    /// The pivot's position relative to the parent rectangle's pivot (z kept as given), in UI
    /// units. Setting it moves the anchored position by the same amount.
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 local);

    /// The rectangle this one is placed in: the parent element's, or the whole canvas.
    Rect parentRect() const;
    /// The nearest ancestor's UiRect, or nullptr at the top of the UI.
    const UiRect* parentElement() const;

  private:
    Vec2 pivotPosition(const Rect& parent) const;
    float localZ_ = 0.0f;
};

}  // namespace platform
