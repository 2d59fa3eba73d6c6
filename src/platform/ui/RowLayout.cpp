/*
 * Spaces living children evenly by overwriting their offsets: with `first` (10, 0) and `step`
 * (100, 0) the third lands at (210, 0).
 */
#include "platform/ui/RowLayout.h"

#include "platform/ui/UiRect.h"

namespace platform {

void RowLayout::fields(FieldVisitor& f) {
    f("first", first)("step", step);
}

void RowLayout::arrange() {
    int index = 0;
    for (std::size_t i = 0; i < object().childCount(); ++i) {
        SceneObject& child = object().child(i);
        if (!child.alive()) continue;
        // The index advances only here, so skipped children leave no gap.
        if (auto* rect = child.findComponent<UiRect>())
            rect->offset = first + step * static_cast<float>(index++);
    }
}

}  // namespace platform
