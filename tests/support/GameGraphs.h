#pragma once
// The game's two kinds of ship built in code, wired as the shipped templates wire them
// (content/templates/ships/ShipBase.json and enemies/Drifter.json), for tests that need exact,
// isolated values; and a sound board that knows every sound the game asks for. Tests about the
// shipped game place the shipped templates instead (ShippedContent).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "enemies/Drop.h"
#include "enemies/EnemyAI.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/physics/Rigidbody.h"
#include "services/AudioManager.h"

namespace testing_support {

/// The layers of the code-built ship and of the things its tests put round it.
inline constexpr int kShipLayer = 8;
inline constexpr int kEnemyLayer = 9;
inline constexpr int kDeadlyLayer = 10;
inline constexpr int kBlockLayer = 11;

/// An audio manager that knows every sound the game asks for by name; counts how often each was
/// requested.
class SoundBoard {
  public:
    /// Adds the audio manager to `scene` (an object named "audio") while the scene is being built.
    void addTo(platform::Scene& scene);
    /// How often `sound` was requested; -1 for a name the game does not use.
    int plays(std::string_view sound) const;

  private:
    game::AudioManager* manager_ = nullptr;
};

/// A gun on the ship's hull, at `at` from the hull's centre, facing the hull's heading.
struct GunSpot {
    platform::Vec2 at;
    bool switchedOn = true;  ///< off: a gun the ship does not use in this level
};

/// What the tests set on the player's ship. The rest is fixed: 100 hit points (flashing for
/// 0.1 s), a fire-power boost to 30 shots a second for 5 s that leaves every gun at 12 or more, and
/// the speed boost's own defaults.
struct ShipSettings {
    std::string name = "ship";
    platform::Vec2 position{0.0f};
    platform::BodyType body = platform::BodyType::Dynamic;
    float minMoveSpeed = 200.0f;
    float maxMoveSpeed = 500.0f;
    float speedBoostAmount = 100.0f;
    float dashSpeed = 1000.0f;
    float dashTime = 0.2f;
    float dashCooldown = 0.5f;
    float rotSpeed = 10.0f;
    std::vector<GunSpot> guns{{{-0.3f, 0.5f}}, {{0.3f, 0.5f}}, {{0.0f, 0.5f}, false}};
    platform::LayerMask deadly = platform::LayerMask::of(kDeadlyLayer);  ///< the DiePlayer's layers
    std::function<void(platform::SceneObject& root)> extra;              ///< anything more, added last
};

/// The player's ship: a root on kShipLayer that flies (body, trigger box, PlayerMovement, Health
/// and every ship-side handler: DiePlayer, PickCoin, SpeedBlock, FirePowerBlock, HeartBlock,
/// ShieldBlock, BoomBlock, DebrisBlock), a child "Body", the hull that turns, with the sprite, the
/// two trails, the smoke and the guns, and a child "Explosion" its death plays.
platform::TemplateRef shipTemplate(ShipSettings settings = {});

/// What the tests set on an enemy ship.
struct EnemySettings {
    std::string name = "enemy";
    int guns = 1;                       ///< "gun0", "gun1"...: switched off, their trigger is what counts
    platform::LayerMask dieOn;          ///< the DieEnemy's layers (the shipped enemies have none)
    std::vector<game::DropAble> drops;  ///< the Drop's list
    float dropTweenTime = 0.4f;         ///< seconds a drop slides
    float dropDistance = 1.6f;          ///< how far it slides on each axis
    std::function<void(game::EnemyAI&)> ai;  ///< the steering values, set last (guns already listed)
};

/// An enemy ship: a trigger box, a sprite, EnemyAI (with the "trails" child and the guns),
/// Health (flashing its sprite; its death plays "Explosion" and hides the trails), DieEnemy and
/// Drop. The shipped DriftBack is left out: it would turn a ship placed far from the origin.
platform::TemplateRef enemyTemplate(EnemySettings settings = {});

}  // namespace testing_support
