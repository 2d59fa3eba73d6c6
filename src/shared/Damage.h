#pragma once
// How damage and death reach anything in a level: always through these interfaces, found as
// components on the object concerned, never by asking for a concrete class.
#include "platform/core/SceneObject.h"

namespace game {

/// Takes damage. Implemented by Health.
class IDamage {
  public:
    virtual ~IDamage() = default;
    virtual void Damage(int amount) = 0;
};

/// Handles its object's death. Implemented by DiePlayer, DieEnemy, DestroyBlock and Boom.
class IDie {
  public:
    virtual ~IDie() = default;
    virtual void DieInGame() = 0;
};

/// Deals `amount` to `target`'s IDamage; nothing when it has none.
inline void damageObject(platform::SceneObject& target, int amount) {
    if (IDamage* damage = target.findComponent<IDamage>()) damage->Damage(amount);
}

}  // namespace game
