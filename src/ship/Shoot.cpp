#include "ship/Shoot.h"

#include <algorithm>

#include "platform/core/StaticState.h"
#include "services/AudioManager.h"
#include "ship/Bullet.h"
#include "ship/ProjectilePool.h"

namespace game {

using platform::ObjectRef;

std::vector<Projectile>& Shoot::activeProjectiles = ProjectilePool::inFlight;

namespace {
// The walk over the shots in flight goes over a copy; this one is reused so that no frame allocates.
std::vector<Projectile> walkCopy;

const bool registered = (platform::StaticState::addReset([] {
                             Shoot::activeProjectiles.clear();
                             walkCopy.clear();
                         }),
                         true);

void removeRecordOf(const ObjectRef& obj) {
    auto& list = Shoot::activeProjectiles;
    auto found = std::find_if(list.begin(), list.end(), [&](const Projectile& p) { return p.obj == obj; });
    if (found != list.end()) list.erase(found);
}
}  // namespace

void Shoot::fields(platform::FieldVisitor& f) {
    f("fireRate", fireRate, {0, 100})("shotColor", shotColor);
}

void Shoot::onSceneStart() {
    walkCopy.reserve(ProjectilePool::kStockSize);
    timeCount_ = 1.0f;
    hasPressedFire_ = false;
    shooter = object();
}

void Shoot::onPhysicsStep(float dt) {
    // The timer runs whether the trigger is held or not: a released trigger is rearmed by time,
    // not by the release (a gun whose aim flickered in and out of its cone, or a fire button
    // tapped quickly, used to fire on every press).
    timeCount_ += dt * static_cast<float>(fireRate);
    if (!hasPressedFire_) {
        timeCount_ = std::min(timeCount_, 1.0f);
        return;
    }
    if (timeCount_ > 1.0f) fire();
}

void Shoot::fire() {
    playSound("shoot");
    ObjectRef projectile = ProjectilePool::GetProjectile(shooter->position(), object().rotation());
    if (projectile) {
        if (auto* bullet = projectile->findComponent<Bullet>()) bullet->tint(shotColor);
        const platform::Vec3 up = shooter->up();
        activeProjectiles.emplace_back(platform::Vec2(up.x, up.y), std::move(projectile));
    }
    timeCount_ = 0.0f;
}

void Shoot::onFrame(float) {
    ReplaceProjectiles();
}

void Shoot::ReplaceProjectiles() {
    if (activeProjectiles.empty()) return;
    walkCopy.assign(activeProjectiles.begin(), activeProjectiles.end());
    for (const Projectile& record : walkCopy) {
        if (!record.obj) {
            // Destroyed in flight: it can never go back to the pool.
            removeRecordOf(record.obj);
            continue;
        }
        Bullet* bullet = record.obj->findComponent<Bullet>();
        if (!bullet || !bullet->isDone) continue;
        ProjectilePool::ResetProjectile(record.obj);
        removeRecordOf(record.obj);
        bullet->isDone = false;
    }
    walkCopy.clear();
}

}  // namespace game
