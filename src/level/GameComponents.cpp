#include "level/GameComponents.h"

#include "level/StatController.h"
#include "menus/StartAnimationManager.h"
#include "services/AudioManager.h"

namespace game {

void registerGameComponents(platform::ComponentTypes& types) {
    types.add<AudioManager>();
    types.add<StatController>();
    registerStartAnimationManager(types);
}

}  // namespace game
