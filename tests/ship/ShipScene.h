#pragma once
// Test scenes for the player's ship: a named-sound board, a projectile pool, a ship template as
// the level start-up would spawn it, and targets to shoot, ram and touch. Built in code.
#include <string>
#include <string_view>

#include "blocks/FirePowerBlock.h"
#include "blocks/HeartBlock.h"
#include "blocks/ShieldBlock.h"
#include "blocks/SpeedBlock.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/view/Rendering.h"
#include "services/AudioManager.h"
#include "shared/Health.h"
#include "ship/Bullet.h"
#include "ship/DiePlayer.h"
#include "ship/PickCoin.h"
#include "ship/PlayerMovement.h"
#include "ship/ProjectilePool.h"
#include "ship/Shoot.h"

namespace ship_test {

using namespace platform;

constexpr int kShipLayer = 8;
constexpr int kEnemyLayer = 9;
constexpr int kDeadlyLayer = 10;
constexpr int kBlockLayer = 11;

/// An audio manager that knows every sound the ship asks for; counts how often each was requested.
struct SoundBoard {
    game::AudioManager* manager = nullptr;

    void addTo(Scene& scene) {
        auto& o = scene.createObject("audio");
        manager = &o.addComponent<game::AudioManager>();
        for (const char* name : {"shoot", "dash", "die", "coin", "powerup", "bullet hit", "break block"})
            manager->gameSounds.push_back(game::Sound{name, name});
    }
    int plays(std::string_view name) const {
        for (const game::Sound& sound : manager->gameSounds)
            if (sound.name == name && sound.source) return static_cast<int>(sound.source->playCount());
        return -1;
    }
};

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

/// The player's ship as the templates carry it: a body, a box collider, a hull that turns, smoke,
/// health, the movement and every ship-side handler, and two guns (a third one switched off).
inline TemplateRef shipTemplate() {
    return Template::make("ship", [](SceneObject& root) {
        root.setLayer(kShipLayer);
        auto& body = root.addComponent<Rigidbody>();
        body.gravityScale = 0.0f;
        root.addComponent<BoxCollider>();
        auto& sprite = root.addComponent<SpriteRenderer>();
        sprite.color = Color{0.2f, 0.4f, 0.8f, 1.0f};
        auto& health = root.addComponent<game::Health>();
        health.spriteRenderer = &sprite;
        health.colorTweenTime = 0.1f;

        SceneObject& hull = root.createChild("hull");
        SceneObject& smoke = root.createChild("smoke");
        auto& smokeEffect = smoke.addComponent<Particles>();
        smokeEffect.loop = true;
        auto& movement = root.addComponent<game::PlayerMovement>();
        movement.ship = hull;
        movement.smoke = &smokeEffect;
        movement.min_move_speed = 200.0f;
        movement.max_move_speed = 500.0f;
        movement.speedBoostAmount = 100.0f;
        movement.dash_speed = 1000.0f;
        movement.dash_time = 0.2f;
        movement.dash_cooldown = 0.5f;
        movement.rot_speed = 10.0f;

        root.addComponent<game::SpeedBlock>();
        auto& fire = root.addComponent<game::FirePowerBlock>();
        fire.shooters = root;
        fire.maxFireRate = 30;
        fire.minFireRate = 12;
        fire.time = 5.0f;
        root.addComponent<game::HeartBlock>();
        root.addComponent<game::ShieldBlock>();
        root.addComponent<game::DiePlayer>().layerMask = LayerMask::of(kDeadlyLayer);
        root.addComponent<game::PickCoin>();

        for (float x : {-0.3f, 0.3f, 0.0f}) {
            SceneObject& gun = hull.createChild("gun");
            gun.localPosition = Vec3(x, 0.5f, 0.0f);
            gun.addComponent<game::Shoot>();
            if (x == 0.0f) gun.setSwitchedOn(false);  // a gun the ship does not use in this level
        }
    });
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
