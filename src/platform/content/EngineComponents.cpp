#include "platform/content/EngineComponents.h"

#include "platform/core/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiControls.h"
#include "platform/view/Rendering.h"
#include "platform/view/ShapeNames.h"

namespace platform {

void registerEngineComponents(ComponentTypes& types) {
    registerUiComponents(types);
    registerAudioComponents(types);
    registerPhysicsComponents(types);
    registerRenderingComponents(types);

    // The shapes are the front end's, named in the view's list; the clips are whatever the program
    // puts in the clip library, so whoever knows them adds the list "clip" (the game's command does).
    types.addNames("shape", kShapeNames);
    types.nameField<SpriteRenderer>("shape", "shape");
    types.nameField<Particles>("shape", "shape");
    types.nameField<Image>("picture", "shape");
    types.nameField<AudioSource>("clip", "clip");
}

}  // namespace platform
