/*
 * Walks the kinds in order and places `amount` copies of each, skipping a kind without a template;
 * every copy gets its own position and its own turn.
 */
#include "blocks/BlockGenerator.h"

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "shared/FieldPosition.h"

namespace game {

using platform::Random;

void Block::fields(platform::FieldVisitor& f) {
    f("obj", obj)("amount", amount, {0, 100});
}

void BlockGenerator::fields(platform::FieldVisitor& f) {
    f("blocks", blocks, platform::ListLength{12})("threshold", threshold, {0, 1000})("range", range,
                                                                                     {0, 1000});
}

void BlockGenerator::onSceneStart() {
    const platform::Vec3 own = platform::toEulerDegrees(object().rotation());
    for (const Block& kind : blocks) {
        if (!kind.obj) continue;
        for (int i = 0; i < kind.amount; ++i) {
            position = drawFieldPosition(threshold, range);
            // Only the angle about z is random; x and y come from the generator's own rotation.
            const platform::Quat turn =
                platform::fromEulerDegrees({own.x, own.y, Random::range(0.0f, 360.0f)});
            scene().copyOf(*kind.obj, platform::Vec3(position, 0.0f), turn, &object());
        }
    }
}

}  // namespace game
