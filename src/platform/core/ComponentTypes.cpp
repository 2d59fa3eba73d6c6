#include "platform/core/ComponentTypes.h"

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

}  // namespace platform
