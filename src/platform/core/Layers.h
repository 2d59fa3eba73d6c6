#pragma once
// The engine's 32 layers: every scene object sits on one; masks are 32-bit sets of them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr int kLayerCount = 32;

struct LayerMask {
    std::uint32_t bits = 0;

    static constexpr LayerMask all() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask of(int layer) { return {1u << layer}; }

    /// True when the bit of `layer` (0..31) is set; layers outside 0..31 are never contained.
    constexpr bool contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (bits & (1u << layer)) != 0;
    }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

/// Layer names, for scene files and messages. Layer 0 is "Default"; content may name the rest.
class Layers {
  public:
    static const std::string& name(int layer);
    static std::optional<int> find(std::string_view name);
    static void setName(int layer, std::string name);
    static void resetNames();
};

}  // namespace platform
