#include "platform/Physics.h"

namespace platform {

void PhysicsWorld::step(float) {}
void PhysicsWorld::deliverContacts() {}

}  // namespace platform
