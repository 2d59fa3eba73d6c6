#pragma once
// Test scenes for the player's ship: a projectile pool, guns, and targets to shoot, ram and touch,
// beside the code-built ship and sound board of support/GameGraphs.h. Built in code.
#include <functional>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/physics/Collider.h"
#include "platform/view/Rendering.h"
#include "shared/Health.h"
#include "ship/Bullet.h"
#include "ship/ProjectilePool.h"
#include "ship/Shoot.h"
#include "support/GameGraphs.h"
#include "support/TestGame.h"

namespace ship_test {

using namespace platform;

using testing_support::kBlockLayer;
using testing_support::kDeadlyLayer;
using testing_support::kEnemyLayer;
using testing_support::kShipLayer;
using testing_support::shipTemplate;
using testing_support::SoundBoard;

/// What a projectile is made of; `hits` are the layers it damages.
struct BulletSettings {
    float speed = 10.0f;  // 0.2 units per step
    float time = 1.0f;
    int damage = 10;
    LayerMask hits = LayerMask::of(kEnemyLayer);
    TemplateRef hitEffect;
};

inline TemplateRef hitEffectTemplate() {
    return Template::make("hit", [](SceneObject& root) {
        auto& particles = root.addComponent<Particles>();
        particles.playOnAwake = false;
        particles.duration = 0.2f;
    });
}

inline TemplateRef projectileTemplate(BulletSettings settings) {
    return Template::make("projectile", [settings](SceneObject& root) {
        auto& bullet = root.addComponent<game::Bullet>();
        bullet.bulletSpeed = settings.speed;
        bullet.time = settings.time;
        bullet.damageAmount = settings.damage;
        bullet.layerMask = settings.hits;
        bullet.hitParticleGO = settings.hitEffect;
        auto& collider = root.addComponent<CircleCollider>();
        collider.radius = 0.1f;
        collider.isTrigger = true;
        root.addComponent<SpriteRenderer>().size = Vec2(0.2f);
    });
}

inline game::ProjectilePool& addPool(Scene& scene, BulletSettings settings = {}) {
    auto& pool = scene.createObject("pool").addComponent<game::ProjectilePool>();
    pool.projectile = projectileTemplate(settings);
    return pool;
}

/// A gun at `at`, facing `degrees` counter-clockwise from straight up.
inline game::Shoot& addGun(Scene& scene, Vec2 at, float degrees = 0.0f, int fireRate = 10,
                           SceneObject* parent = nullptr) {
    SceneObject& o = scene.createObject("gun", parent);
    o.localPosition = Vec3(at, 0.0f);
    o.localRotation = angleAxis(degrees, Vec3(0, 0, 1));
    auto& gun = o.addComponent<game::Shoot>();
    gun.fireRate = fireRate;
    return gun;
}

/// Starts a level of the sound board, what `around` adds and then the code-built ship, and runs
/// its first frame. Returns the ship.
inline SceneObject& startShipLevel(testing_support::TestGame& game, SoundBoard& sounds,
                                   const std::function<void(Scene&)>& around = nullptr) {
    SceneObject* ship = nullptr;
    game.build([&](Scene& s) {
        sounds.addTo(s);
        if (around) around(s);
        ship = &s.copyOf(*shipTemplate());
    });
    game.frames(1);
    return *ship;
}

/// A trigger box on `layer` at `at`, with `tag`, optionally with hit points and a block's death.
inline SceneObject& addTarget(Scene& scene, Vec2 at, int layer, std::string tag = "", int hp = 0,
                              Vec2 size = Vec2(1.0f)) {
    SceneObject& o = scene.createObject(tag.empty() ? "target" : tag);
    o.localPosition = Vec3(at, 0.0f);
    o.setLayer(layer);
    o.tag = std::move(tag);
    auto& box = o.addComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    auto& sprite = o.addComponent<SpriteRenderer>();
    if (hp > 0) {
        auto& health = o.addComponent<game::Health>();
        health.hp = hp;
        health.spriteRenderer = &sprite;
    }
    return o;
}

}  // namespace ship_test
