/*
 * Holds the shared ship reference and clears it on a static-state reset.
 */
#include "shared/PlayerShip.h"

#include "platform/core/StaticState.h"

namespace game {

platform::ObjectRef PlayerShip::current;

namespace {
// The comma yields a bool, letting the call run during static initialisation.
const bool registered = (platform::StaticState::addReset([] { PlayerShip::current.reset(); }), true);
}

}  // namespace game
