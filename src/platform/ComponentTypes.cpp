/*
 * Looks up component types by name, with null for an unknown one, and collects the engine's own
 * types from its services.
 */
#include "platform/ComponentTypes.h"

#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace platform {

const ComponentTypes::Entry* ComponentTypes::find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

ComponentTypes& ComponentTypes::global() {
    // Built on the first call, so code that runs before main can already use it.
    static ComponentTypes types;
    return types;
}

void registerEngineComponents(ComponentTypes& types) {
    // Each engine service adds its component types here as it lands.
    registerUiComponents(types);
    registerAudioComponents(types);
    registerPhysicsComponents(types);
    registerRenderingComponents(types);
}

}  // namespace platform
