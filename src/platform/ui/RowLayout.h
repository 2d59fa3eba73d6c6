#pragma once
// Lays its object's children out in a row: child i (counting only children with a UiRect) is
// placed at `first + i * step` (their anchored positions), so pages made at run time stand side
// by side. Arranged after every frame's updates, before the frame is drawn, and on arrange().
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace platform {

class RowLayout : public Component {
  public:
    QUORVANE_COMPONENT(RowLayout)

    Vec2 first{0.0f};      ///< anchored position of the first child, UI units
    Vec2 step{100.0f, 0};  ///< from one child to the next, UI units

    void fields(FieldVisitor& f) override;
    void onAfterFrame() override { arrange(); }

    /// Places the children now.
    void arrange();
};

}  // namespace platform
