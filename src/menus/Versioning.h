#pragma once
// Shows "v" and the build's version on the text label of its object when the scene starts.
#include "platform/core/SceneObject.h"

namespace game {

class Versioning : public platform::Component {
  public:
    QUORVANE_COMPONENT(Versioning)

    void onSceneStart() override;
};

}  // namespace game
