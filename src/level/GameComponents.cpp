#include "level/GameComponents.h"

#include "blocks/DestroyBlock.h"
#include "blocks/SpeedBlock.h"
#include "blocks/StatusText.h"
#include "level/DialogueScreen.h"
#include "level/StatController.h"
#include "menus/StartAnimationManager.h"
#include "services/AudioManager.h"
#include "services/ScreenShaker.h"
#include "ship/Health.h"

namespace game {

void registerGameComponents(platform::ComponentTypes& types) {
    types.add<AudioManager>();
    types.add<StatController>();
    types.add<DialogueScreen>();
    types.add<StatusText>();
    types.add<ScreenShaker>();
    types.add<Health>();
    types.add<DestroyBlock>();
    types.add<SpeedBlock>();
    registerStartAnimationManager(types);
}

}  // namespace game
