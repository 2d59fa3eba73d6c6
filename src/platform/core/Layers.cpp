/*
 * Keeps layer names in one shared table, where an unnamed layer holds an empty string; find()
 * returns the lowest layer of a name.
 */
#include "platform/core/Layers.h"

namespace platform {

namespace {
std::array<std::string, kLayerCount>& names() {
    static std::array<std::string, kLayerCount> table{"Default"};
    return table;
}
}  // namespace

const std::string& Layers::name(int layer) {
    static const std::string none;
    return layer >= 0 && layer < kLayerCount ? names()[layer] : none;
}

std::optional<int> Layers::find(std::string_view name) {
    for (int i = 0; i < kLayerCount; ++i)
        if (!names()[i].empty() && names()[i] == name) return i;
    return std::nullopt;
}

void Layers::setName(int layer, std::string name) {
    // A layer outside 0..31 is ignored.
    if (layer >= 0 && layer < kLayerCount) names()[layer] = std::move(name);
}

void Layers::resetNames() {
    names() = {};
    names()[0] = "Default";
}

}  // namespace platform
