#include "platform/ComponentTypes.h"

namespace platform {

const ComponentTypes::Entry* ComponentTypes::find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

ComponentTypes& ComponentTypes::global() {
    static ComponentTypes types;
    return types;
}

void registerEngineComponents(ComponentTypes&) {
    // Each engine service adds its component types here as it lands.
}

}  // namespace platform
