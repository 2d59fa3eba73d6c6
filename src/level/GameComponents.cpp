#include "level/GameComponents.h"

#include "menus/StartAnimationManager.h"
#include "services/AudioManager.h"

namespace game {

void registerGameComponents(platform::ComponentTypes& types) {
    types.add<AudioManager>();
    registerStartAnimationManager(types);
}

}  // namespace game
