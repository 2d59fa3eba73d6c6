/*
 * Works out what the panel groups around an object add up to. The three queries share one walk
 * from the object to the top and differ only in how they combine what it finds; nothing is cached,
 * so a changed group counts from the next call.
 */
#include "platform/ui/PanelGroup.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace platform {

namespace {

// Calls `f` with every group that counts, from `object` up to the top.
template <class F>
void forEachGroupUp(const SceneObject& object, F&& f) {
    for (const SceneObject* o = &object; o; o = o->parent()) {
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            const auto* group = dynamic_cast<const PanelGroup*>(&o->component(i));
            // The walk does not stop at the first match: several groups on one object all count.
            if (group && group->alive() && group->enabled()) f(*group);
        }
    }
}

}  // namespace

void PanelGroup::fields(FieldVisitor& f) {
    f("alpha", alpha, kFraction)("interactable", interactable)("blocksInput", blocksInput);
}

float PanelGroup::effectiveAlpha() const {
    return groupAlpha(object());
}

float groupAlpha(const SceneObject& object) {
    float alpha = 1.0f;
    // Clamped before multiplying, so a group set to 2 cannot brighten its surroundings: 0.5 inside
    // 2 gives 0.5, and 0.5 inside 0.5 gives 0.25.
    forEachGroupUp(object, [&](const PanelGroup& g) { alpha *= std::clamp(g.alpha, 0.0f, 1.0f); });
    return alpha;
}

bool groupsInteractable(const SceneObject& object) {
    bool interactable = true;
    forEachGroupUp(object, [&](const PanelGroup& g) { interactable = interactable && g.interactable; });
    return interactable;
}

bool groupsTakeInput(const SceneObject& object) {
    bool takes = true;
    forEachGroupUp(object, [&](const PanelGroup& g) { takes = takes && g.blocksInput; });
    return takes;
}

}  // namespace platform
