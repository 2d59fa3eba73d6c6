#pragma once
// Markers at the screen's edge that point to the enemies of the current wave that are off the
// screen, so that a pilot can always find what is left of a wave. One marker per such enemy,
// placed where the line from the screen's centre towards the enemy leaves this object's own
// rectangle (the whole canvas, or less where the HUD needs the edge), `margin` UI units inside its
// edges. The markers are copies of `markerTemplate` made as children of this object; they are
// reused from frame to frame, and as many as the largest wave needs are made ahead while the
// level loads.
#include <vector>

#include "level/WaveSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/view/FollowCamera.h"

namespace game {

class EnemyMarkers : public platform::Component {
  public:
    QUORVANE_COMPONENT(EnemyMarkers)

    platform::Handle<WaveSystem> waves;
    platform::Handle<platform::FollowCamera> camera;
    platform::TemplateRef markerTemplate;  ///< a UI element centred on its anchor
    float margin = 40.0f;                  ///< UI units between a marker and its area's edges

    void fields(platform::FieldVisitor& f) override;
    void onCreate() override;
    void onAfterFrame() override;

  private:
    platform::SceneObject& markerAt(std::size_t index);

    std::vector<platform::ObjectRef> markers_;
};

}  // namespace game
