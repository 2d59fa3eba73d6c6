// Until the gun's own implementation (ship/Shoot.cpp) is in the tree, this gives Shoot the
// definitions its header promises, so that the enemies and their tests link: a gun here only
// keeps its trigger state and never fires. The whole file compiles to nothing once Shoot.cpp exists;
// delete it then.
#include "ship/Shoot.h"

#if !__has_include("ship/Shoot.cpp")

namespace game {

std::vector<Projectile> Shoot::activeProjectiles;

void Shoot::fields(platform::FieldVisitor& f) {
    f("fireRate", fireRate);
}
void Shoot::onSceneStart() {}
void Shoot::onPhysicsStep(float) {}
void Shoot::onFrame(float) {}
void Shoot::ReplaceProjectiles() {}

}  // namespace game

#endif
