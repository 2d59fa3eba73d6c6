#include "blocks/BlockGenerator.h"

#include "platform/Random.h"
#include "platform/Scene.h"

namespace game {

using platform::Random;

void Block::fields(platform::FieldVisitor& f) {
    f("obj", obj)("amount", amount);
}

void BlockGenerator::fields(platform::FieldVisitor& f) {
    f("blocks", blocks)("threshold", threshold)("range", range);
}

void BlockGenerator::onSceneStart() {
    const platform::Vec3 own = platform::toEulerDegrees(object().rotation());
    for (const Block& kind : blocks) {
        if (!kind.obj) continue;
        for (int i = 0; i < kind.amount; ++i) {
            position = drawPosition();
            const platform::Quat turn =
                platform::fromEulerDegrees({own.x, own.y, Random::range(0.0f, 360.0f)});
            scene().instantiate(*kind.obj, platform::Vec3(position, 0.0f), turn, &object());
        }
    }
}

// Whole numbers from -range up to range - 1; an x strictly inside the band (compared as floats)
// sends y above it (threshold..range - 1) or below it (-range..-threshold - 1) on a fair coin.
platform::Vec2 BlockGenerator::drawPosition() const {
    const int x = Random::range(-range, range);
    const float fx = static_cast<float>(x);
    int y = 0;
    if (-static_cast<float>(threshold) < fx && fx < static_cast<float>(threshold))
        y = Random::range(0, 2) == 1 ? Random::range(threshold, range) : Random::range(-range, -threshold);
    else
        y = Random::range(-range, range);
    return {fx, static_cast<float>(y)};
}

}  // namespace game
