#pragma once
// The level's block field: when the scene starts, copies of each kind of block are scattered at
// random whole-number positions in a square around the world origin, keeping a central square
// free, each turned to a random angle.
#include <cstdint>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace game {

/// One kind of block and how many copies to place.
struct Block {
    platform::TemplateRef obj;
    std::uint8_t amount = 0;

    void fields(platform::FieldVisitor& f);
};

class BlockGenerator : public platform::Component {
  public:
    QUORVANE_COMPONENT(BlockGenerator)

    std::vector<Block> blocks;      ///< handled in order
    int threshold = 2;              ///< half-width of the free central square
    int range = 10;                 ///< half-width of the square that holds the field
    platform::Vec2 position{0.0f};  ///< where the latest block was placed

    void fields(platform::FieldVisitor& f) override;
    void onSceneStart() override;
};

}  // namespace game
