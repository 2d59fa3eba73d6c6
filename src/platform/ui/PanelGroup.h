#pragma once
// Panel groups: a UI container's alpha, interactable flag and blocks-input flag, applying to
// everything inside it. They combine down the tree: alphas multiply, any group that is not
// interactable makes its whole subtree not interactable, and any group that does not block input
// lets presses pass through its whole subtree to what lies beneath. A group switched off, or on
// an inactive object, counts for nothing.
#include "platform/core/SceneObject.h"

namespace platform {

class PanelGroup : public Component {
  public:
    QUORVANE_COMPONENT(PanelGroup)

    float alpha = 1.0f;        ///< 0 (invisible) to 1; values outside are read clamped
    bool interactable = true;  ///< false: no control inside takes presses, clicks or actions
    /// True: the group's elements take presses, and its own rectangle catches those that nothing
    /// inside it takes (a full-screen group stops presses reaching what lies beneath, like the
    /// fader while it fades out). False: presses pass through the group and everything inside it.
    bool blocksInput = true;

    void fields(FieldVisitor& f) override;

    /// The alpha of this group's subtree: its own times every enclosing group's.
    float effectiveAlpha() const;
};

/// The product of the alphas of every group on `object` and its ancestors (1 when none).
float groupAlpha(const SceneObject& object);
/// False when a group on `object` or an ancestor is not interactable.
bool groupsInteractable(const SceneObject& object);
/// False when a group on `object` or an ancestor lets input pass through.
bool groupsTakeInput(const SceneObject& object);

}  // namespace platform
