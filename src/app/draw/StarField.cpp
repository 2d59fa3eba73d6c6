#include "app/draw/StarField.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

/// The pattern's own generator, so that the game's seeded random source is left alone.
class Hash {
  public:
    explicit Hash(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ & 0xFFFFFF) / static_cast<float>(0x1000000);
    }

  private:
    std::uint32_t state_;
};

float wrap01(float v) {
    return v - std::floor(v);
}

}  // namespace

StarField::StarField(std::uint32_t seed) {
    Hash hash(seed);
    stars_.reserve(kStarsPerScreen);
    for (int i = 0; i < kStarsPerScreen; ++i) {
        Star s;
        s.position = {hash.next(), hash.next()};
        s.layer = i % 3;
        // Near stars are fewer-looking but larger and brighter.
        s.size = 1.0f + static_cast<float>(s.layer) * 0.8f + hash.next() * 1.2f;
        s.brightness = 0.35f + 0.2f * static_cast<float>(s.layer) + hash.next() * 0.3f;
        stars_.push_back(s);
    }
}

void StarField::draw(Mesh& mesh, const WorldView& view, float density) const {
    const int count = static_cast<int>(std::lround(std::clamp(density, 0.0f, 1.0f) * kStarsPerScreen));
    // One tile covers the screen; its size in pixels follows the screen, not the zoom.
    const Vec2 screen = view.halfExtent() * 2.0f * view.pixelsPerUnit();
    const float tile = std::max(screen.x, screen.y);
    for (int i = 0; i < count; ++i) {
        const Star& s = stars_[static_cast<std::size_t>(i)];
        const Vec2 scroll = view.center() * view.pixelsPerUnit() * kParallax[s.layer] / tile;
        const Vec2 p(wrap01(s.position.x - scroll.x) * tile, wrap01(s.position.y + scroll.y) * tile);
        if (p.x > screen.x || p.y > screen.y) continue;
        const float half = s.size * 0.5f;
        const Color c{0.8f, 0.85f, 1.0f, s.brightness};
        mesh.addRect(p - Vec2(half), p + Vec2(half), c);
    }
}

}  // namespace app
