#pragma once
// Shows one line, drawn at random from its list, on the text label of its object when the scene
// starts (the title's tagline).
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"

namespace game {

class RandomWords : public platform::Component {
  public:
    QUORVANE_COMPONENT(RandomWords)

    /// The lines to choose from; with none the label keeps its text.
    std::vector<std::string> str;

    void fields(platform::FieldVisitor& f) override;
    void onSceneStart() override;
};

}  // namespace game
