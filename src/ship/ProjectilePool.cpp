#include "ship/ProjectilePool.h"

#include "platform/core/Scene.h"
#include "platform/core/StaticState.h"
#include "platform/view/EffectCopies.h"
#include "ship/Bullet.h"

namespace game {

using platform::ObjectRef;

std::vector<ObjectRef> ProjectilePool::projectilePool;
int ProjectilePool::numProjectiles = ProjectilePool::kStockSize;
int ProjectilePool::used = 0;
std::recursive_mutex ProjectilePool::poolLock;
std::vector<Projectile> ProjectilePool::inFlight;

namespace {
const bool registered = (platform::StaticState::addReset([] {
                             std::lock_guard guard(ProjectilePool::poolLock);
                             ProjectilePool::projectilePool.clear();
                             ProjectilePool::numProjectiles = ProjectilePool::kStockSize;
                             ProjectilePool::used = 0;
                         }),
                         true);
}  // namespace

void ProjectilePool::fields(platform::FieldVisitor& f) {
    f("projectile", projectile);
}

void ProjectilePool::onSceneStart() {
    numProjectiles = kStockSize;
    used = 0;
    projectilePool.clear();
    projectilePool.reserve(kStockSize);
    // Shots of an earlier level are gone with it; the list holds this level's shots from here on.
    inFlight.clear();
    inFlight.reserve(kStockSize);
    if (!projectile) return;
    for (int i = 0; i < kStockSize; ++i) {
        platform::SceneObject& copy = scene().copyOf(*projectile, &object());
        copy.setSwitchedOn(false);
        projectilePool.emplace_back(copy);
    }
    // The shots' hit effects, as many as play at once in a hot fight, are made with the shots.
    const Bullet* bullet = projectilePool.empty() ? nullptr : projectilePool.front()->findComponent<Bullet>();
    if (bullet && bullet->hitParticleGO)
        scene().system<platform::EffectCopies>().makeAhead(*bullet->hitParticleGO, kHitEffectsAhead);
}

ObjectRef ProjectilePool::GetProjectile(platform::Vec3 pos, platform::Quat rotation) {
    std::lock_guard guard(poolLock);
    // An empty stack or one left over from an unloaded level has nothing to give.
    if (used >= numProjectiles || projectilePool.empty() || !projectilePool.back()) return nullptr;
    ObjectRef p = std::move(projectilePool.back());
    projectilePool.pop_back();
    p->setSwitchedOn(true);
    p->setPosition(pos);
    p->setRotation(rotation);
    ++used;
    return p;
}

void ProjectilePool::ResetProjectile(const ObjectRef& p) {
    std::lock_guard guard(poolLock);
    if (!p) return;
    p->setSwitchedOn(false);
    projectilePool.push_back(p);
    --used;
}

}  // namespace game
