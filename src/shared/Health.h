#pragma once
// Hit points of anything that can be hurt: the player's ship, enemy ships, blocks. Damage flashes
// the sprite; the hit that leaves no hit points plays the death effects and calls the object's
// IDie handler, once.
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/SceneObject.h"
#include "platform/view/Rendering.h"
#include "shared/Damage.h"

namespace game {

class Health : public platform::Component, public IDamage {
  public:
    QUORVANE_COMPONENT(Health)

    enum class State { Alive = 0, Dead = 1 };
    /// Every change of hit points clamps them to 0..kMaxHp.
    static constexpr int kMaxHp = 100;

    int hp = 100;
    std::vector<platform::Handle<platform::Particles>> deathParticles;  ///< played on death
    std::vector<platform::ObjectRef> disableObjects;                    ///< switched off on death
    platform::Handle<platform::SpriteRenderer> spriteRenderer;          ///< flashes when hit
    float colorTweenTime = 0.1f;    ///< seconds of each half of the hit flash
    bool canSetHealthText = false;  ///< reports its hit points to the HUD (the player's ship)
    bool vibratesOnHit = false;     ///< a hit that leaves it alive asks for a pulse (Vibration.h)

    void fields(platform::FieldVisitor& f) override;
    void onSceneStart() override;

    /// Loses `amount` hit points (a negative amount heals), plays "bullet hit", updates the HUD,
    /// then flashes, or dies when this hit leaves none.
    void Damage(int amount) override;
    /// Adds hit points, clamped, and updates the HUD; never brings the dead back.
    void AddHP(int amount);
    int GetHP() const { return hp; }
    State aliveStatus() const { return aliveStatus_; }
    /// Shows the hit points on the level's HUD when this Health reports to it.
    void SetText();

  private:
    void flash();
    void die();

    platform::Color originalColor;
    State aliveStatus_ = State::Alive;
};

}  // namespace game
