/*
 * Builds the player's ship and an enemy ship as templates in code, and fills the audio manager
 * whose play counts tests read. Components are wired straight to the child objects they work on,
 * so on the player's ship one hull and one smoke effect serve several of them. The settings are
 * captured by value, and the caller's own hook runs last, over a finished ship. A SoundBoard must
 * be added to a scene before its plays are asked for.
 */
#include "support/GameGraphs.h"

#include <utility>

#include "blocks/BoomBlock.h"
#include "blocks/DebrisBlock.h"
#include "blocks/FirePowerBlock.h"
#include "blocks/HeartBlock.h"
#include "blocks/ShieldBlock.h"
#include "blocks/SpeedBlock.h"
#include "enemies/DieEnemy.h"
#include "platform/physics/Collider.h"
#include "platform/view/Rendering.h"
#include "shared/Health.h"
#include "ship/DiePlayer.h"
#include "ship/PickCoin.h"
#include "ship/PlayerMovement.h"
#include "ship/Shoot.h"

namespace testing_support {

using namespace platform;

void SoundBoard::addTo(Scene& scene) {
    manager_ = &scene.createObject("audio").addComponent<game::AudioManager>();
    for (std::string_view name : game::kSoundNames)
        manager_->gameSounds.push_back(game::Sound{std::string(name), std::string(name)});
}

int SoundBoard::plays(std::string_view sound) const {
    // An entry whose source is unset is passed over, so a listed sound without one also ends at
    // -1, not 0.
    for (const game::Sound& entry : manager_->gameSounds)
        if (entry.name == sound && entry.source) return static_cast<int>(entry.source->playCount());
    return -1;
}

namespace {

// The death effect both kinds of ship carry as a child; it plays only when asked.
Particles& addExplosion(SceneObject& root) {
    // Hangs from the root, not from the hull or trails that Health is told to disable, so that the
    // effect does not go away with them.
    auto& explosion = root.createChild("Explosion").addComponent<Particles>();
    explosion.playOnAwake = false;
    return explosion;
}

}  // namespace

TemplateRef shipTemplate(ShipSettings settings) {
    return Template::make(settings.name, [settings](SceneObject& root) {
        root.localPosition = Vec3(settings.position, 0.0f);
        root.setLayer(kShipLayer);
        auto& body = root.addComponent<Rigidbody>();
        body.bodyType = settings.body;
        body.gravityScale = 0.0f;
        // Physics leaves the root's angle alone; the turning belongs to the hull child.
        body.fixedRotation = true;
        auto& box = root.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = Vec2(0.9f);

        SceneObject& hull = root.createChild("Body");
        auto& sprite = hull.addComponent<SpriteRenderer>();
        sprite.color = Color{0.2f, 0.4f, 0.8f, 1.0f};
        auto& lightTrail = hull.createChild("LightTrail").addComponent<Trail>();
        auto& darkTrail = hull.createChild("DarkTrail").addComponent<Trail>();
        auto& smoke = hull.createChild("Smoke").addComponent<Particles>();
        smoke.playOnAwake = false;
        // PlayerMovement and SpeedBlock are both given this one effect, so what one does to it the
        // other sees. Once started it repeats until stopped.
        smoke.loop = true;
        for (const GunSpot& spot : settings.guns) {
            SceneObject& gun = hull.createChild("gun");
            gun.localPosition = Vec3(spot.at, 0.0f);
            gun.addComponent<game::Shoot>();
            // This switches off the whole gun object, whereas an enemy's gun has only its Shoot
            // component disabled. By default the third gun starts off.
            gun.setSwitchedOn(spot.switchedOn);
        }
        Particles& explosion = addExplosion(root);

        auto& movement = root.addComponent<game::PlayerMovement>();
        movement.ship = hull;
        movement.smoke = &smoke;
        movement.min_move_speed = settings.minMoveSpeed;
        movement.max_move_speed = settings.maxMoveSpeed;
        movement.speedBoostAmount = settings.speedBoostAmount;
        movement.dash_speed = settings.dashSpeed;
        movement.dash_time = settings.dashTime;
        movement.dash_cooldown = settings.dashCooldown;
        movement.rot_speed = settings.rotSpeed;

        auto& health = root.addComponent<game::Health>();
        health.canSetHealthText = true;
        health.colorTweenTime = 0.1f;
        health.spriteRenderer = &sprite;
        health.deathParticles = {&explosion};
        // The hull carries the sprite, trails, smoke and guns, so this one entry covers them all,
        // while the root and its Explosion are not listed.
        health.disableObjects = {hull};
        root.addComponent<game::DiePlayer>().layerMask = settings.deadly;
        root.addComponent<game::PickCoin>();
        auto& speed = root.addComponent<game::SpeedBlock>();
        speed.lightTrail = &lightTrail;
        speed.darkTrail = &darkTrail;
        speed.smoke = &smoke;
        auto& fire = root.addComponent<game::FirePowerBlock>();
        fire.shooters = hull;
        fire.maxFireRate = 30;
        fire.minFireRate = 12;
        fire.time = 5.0f;
        root.addComponent<game::HeartBlock>();
        root.addComponent<game::ShieldBlock>();
        root.addComponent<game::BoomBlock>();
        root.addComponent<game::DebrisBlock>();
        // The hook is optional, and calling an empty std::function would throw.
        if (settings.extra) settings.extra(root);
    });
}

TemplateRef enemyTemplate(EnemySettings settings) {
    // Unlike the player's ship, no layer, body or position is set here; a test that needs one must
    // set it itself.
    return Template::make(settings.name, [settings](SceneObject& root) {
        root.addComponent<BoxCollider>().isTrigger = true;
        auto& sprite = root.addComponent<SpriteRenderer>();
        auto& ai = root.addComponent<game::EnemyAI>();
        for (int i = 0; i < settings.guns; ++i) {
            auto& gun = root.createChild("gun" + std::to_string(i)).addComponent<game::Shoot>();
            // Only the component is disabled; its object stays on, and the AI still lists it, in
            // the order gun0, gun1. With no guns the list stays empty.
            gun.setEnabled(false);
            ai.shooters.emplace_back(&gun);
        }
        SceneObject& trails = root.createChild("trails");
        trails.addComponent<Trail>();
        ai.trails = trails;
        Particles& explosion = addExplosion(root);

        auto& health = root.addComponent<game::Health>();
        health.spriteRenderer = &sprite;
        health.colorTweenTime = 0.06f;
        health.deathParticles = {&explosion};
        health.disableObjects = {trails};
        root.addComponent<game::DieEnemy>().layerMask = settings.dieOn;
        auto& drop = root.addComponent<game::Drop>();
        drop.dropAbles = settings.drops;
        drop.tweenTime = settings.dropTweenTime;
        drop.maxDistance = settings.dropDistance;
        if (settings.ai) settings.ai(ai);
    });
}

}  // namespace testing_support
