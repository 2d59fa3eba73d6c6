#include "level/GameComponents.h"

#include "blocks/StatusText.h"
#include "level/DialogueScreen.h"
#include "level/StatController.h"
#include "menus/StartAnimationManager.h"
#include "services/AudioManager.h"

namespace game {

void registerGameComponents(platform::ComponentTypes& types) {
    types.add<AudioManager>();
    types.add<StatController>();
    types.add<DialogueScreen>();
    types.add<StatusText>();
    registerStartAnimationManager(types);
}

}  // namespace game
