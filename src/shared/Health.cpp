/*
 * Damage and AddHP both clamp the hit points and refresh the HUD. Damage then ends in flash or in
 * die, and aliveStatus_ decides between them once no points are left, so the death steps run once
 * until a scene start sets it back to Alive.
 */
#include "shared/Health.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "services/AudioManager.h"
#include "services/Vibration.h"
#include "shared/StatController.h"

namespace game {

using platform::Color;
using platform::Handle;

void Health::fields(platform::FieldVisitor& f) {
    f("hp", hp, {0, 1000000})("deathParticles", deathParticles)("disableObjects", disableObjects);
    f("spriteRenderer", spriteRenderer)("colorTweenTime", colorTweenTime, {0, 60})("canSetHealthText",
                                                                                   canSetHealthText);
    f("vibratesOnHit", vibratesOnHit);
}

void Health::onSceneStart() {
    aliveStatus_ = State::Alive;
    // Kept because flashes overwrite the sprite's colour and start from this one.
    if (spriteRenderer) originalColor = spriteRenderer->color;
    SetText();
}

void Health::Damage(int amount) {
    // With 10 points left, a hit of 25 gives 0, not -15.
    hp = std::clamp(hp - amount, 0, kMaxHp);
    playSound("bullet hit");
    SetText();
    // A dead object that is hit again still flashes, but neither vibrates nor dies a second time.
    if (hp > 0 || aliveStatus_ == State::Dead) {
        if (vibratesOnHit && aliveStatus_ == State::Alive) vibrate(engine(), Buzz::Hit);
        flash();
    } else {
        die();
    }
}

void Health::AddHP(int amount) {
    hp = std::clamp(hp + amount, 0, kMaxHp);
    SetText();
}

void Health::SetText() {
    // The HUD is optional for a level that has none; the ship still lives and dies without it.
    if (canSetHealthText && hp >= 0)
        if (StatController* stats = StatController::instance.get()) stats->SetHealthText(hp);
}

void Health::flash() {
    Handle<platform::SpriteRenderer> sprite = spriteRenderer;
    if (!sprite) return;
    sprite->color = Color::white();
    // Earlier flashes still running are left alone; their steps overwrite each other.
    scene()
        .tweens()
        .color(object(), originalColor, Color::red(), colorTweenTime,
               [sprite](const Color& c) {
                   // The lambda holds its own handle and tests it on each step, as the sprite may
                   // vanish while the tween runs.
                   if (sprite) sprite->color = c;
               })
        .pingPong();
}

void Health::die() {
    // Set before any effect or handler runs, so damage dealt to this object during its death
    // cannot enter die again.
    aliveStatus_ = State::Dead;
    for (auto& particles : deathParticles)
        if (particles) particles->play();
    for (auto& target : disableObjects)
        if (target) target->setSwitchedOn(false);
    if (IDie* handler = object().findComponent<IDie>()) handler->DieInGame();
}

}  // namespace game
