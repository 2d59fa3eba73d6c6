#include "level/SpawnPlayer.h"

#include "platform/StaticState.h"

namespace game {

platform::ObjectRef SpawnPlayer::player;

namespace {
const bool registered = (platform::StaticState::addReset([] { SpawnPlayer::player.reset(); }), true);
}

}  // namespace game
