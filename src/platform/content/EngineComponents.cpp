#include "platform/content/EngineComponents.h"

#include "platform/core/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"
#include "platform/view/Rendering.h"

namespace platform {

void registerEngineComponents(ComponentTypes& types) {
    registerUiComponents(types);
    registerAudioComponents(types);
    registerPhysicsComponents(types);
    registerRenderingComponents(types);
}

}  // namespace platform
