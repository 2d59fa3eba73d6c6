/*
 * Adds eight component types to the caller's `types` directly and leaves StartAnimationManager to
 * its own registration function. Unlike the registration in src/game, it sets up no names or text
 * fields for checking.
 */
#include "level/GameComponents.h"

#include "blocks/StatusText.h"
#include "enemies/DieEnemy.h"
#include "enemies/Drop.h"
#include "enemies/EnemyAI.h"
#include "level/DialogueScreen.h"
#include "level/StatController.h"
#include "level/WaveSystem.h"
#include "menus/StartAnimationManager.h"
#include "services/AudioManager.h"

namespace game {

void registerGameComponents(platform::ComponentTypes& types) {
    types.add<AudioManager>();
    types.add<StatController>();
    types.add<DialogueScreen>();
    types.add<StatusText>();
    types.add<EnemyAI>();
    types.add<DieEnemy>();
    types.add<Drop>();
    types.add<WaveSystem>();
    registerStartAnimationManager(types);
}

}  // namespace game
