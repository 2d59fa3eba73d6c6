#pragma once
// What an enemy ship leaves behind: copies of its drop templates, created at the ship's position and
// slid out to a random point up and to the right of it.
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace game {

/// One kind of drop and how many copies of it to make.
struct DropAble {
    platform::TemplateRef obj;  ///< what to drop
    int times = 0;              ///< how many copies; 0 or less drops none

    void fields(platform::FieldVisitor& f);
};

class Drop : public platform::Component {
  public:
    QUORVANE_COMPONENT(Drop)

    std::vector<DropAble> dropAbles;    ///< handled in order
    float tweenTime = 0.5f;             ///< seconds each drop slides to its resting point
    float maxDistance = 1.0f;           ///< largest offset of a drop along each axis
    platform::Vec2 randomVector{0.0f};  ///< the offset drawn for the latest drop

    void fields(platform::FieldVisitor& f) override;

    /// Creates every drop at once, at the top level of the scene at this object's position, each
    /// sliding linearly over `tweenTime` to an offset whose x and y are drawn from [0, maxDistance].
    void DropStuff();
    /// Makes ahead (Scene::makeCopiesAhead) the copies DropStuff will make, for a ship made ahead.
    void makeDropsAhead();

  private:
    void dropOne(const platform::Template& drop);
};

}  // namespace game
