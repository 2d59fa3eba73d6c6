#include "level/WaveSystem.h"

#include <algorithm>
#include <string>

#include "enemies/Drop.h"
#include "level/PanelFlow.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "services/AudioManager.h"
#include "shared/FieldPosition.h"
#include "shared/PlayerShip.h"

namespace game {

using platform::Handle;
using platform::Random;

namespace {
bool shipIsDead() {
    const Health* health = PlayerShip::current ? PlayerShip::current->findComponent<Health>() : nullptr;
    return health && health->aliveStatus() == Health::State::Dead;
}
}  // namespace

void Enemy::fields(platform::FieldVisitor& f) {
    f("prefab", prefab)("amount", amount);  // a byte: at most 255 of each kind
}

void EnemyConfiguration::fields(platform::FieldVisitor& f) {
    f("enemies", enemies, platform::ListLength{8});
}

void WaveSystem::fields(platform::FieldVisitor& f) {
    f("enemyConfigs", enemyConfigs)("waveIndicatorCG", waveIndicatorCG)("waveIndicatorText",
                                                                        waveIndicatorText);
    f("gameControlCG", gameControlCG)("waveIndicatorTweenTime", waveIndicatorTweenTime, {0, 60})("winPanel",
                                                                                                 winPanel);
    f("threshold", threshold, {0, 1000})("range", range, {0, 1000});
}

void WaveSystem::onCreate() {
    for (const EnemyConfiguration& wave : enemyConfigs)
        for (const Enemy& entry : wave.enemies)
            if (entry.prefab)
                scene().makeCopiesAhead(*entry.prefab, entry.amount, &object(),
                                        [](platform::SceneObject& ship) {
                                            if (Drop* drop = ship.findComponent<Drop>())
                                                drop->makeDropsAhead();
                                        });
}

void WaveSystem::onSceneStart() {
    currentEnemies.emplace();
    std::size_t largest = 0;
    for (const EnemyConfiguration& wave : enemyConfigs) {
        std::size_t ships = 0;
        for (const Enemy& entry : wave.enemies) ships += entry.amount;
        largest = std::max(largest, ships);
    }
    currentEnemies->reserve(largest);
    currentIndex = 0;
    GenerateWave();
}

void WaveSystem::GenerateWave() {
    const int waves = static_cast<int>(enemyConfigs.size());
    if (currentIndex > waves - 1) {
        // Won; the last wave's ships stay in the list, so every later check comes back here. A ship
        // that died first has lost the level: no win panel over the lose panel, nothing unlocked.
        if (winPanel && !shipIsDead()) winPanel->setSwitchedOn(true);
        return;
    }
    if (!currentEnemies) currentEnemies.emplace();
    currentEnemies->clear();
    announceWave();
    spawnWave(enemyConfigs[static_cast<std::size_t>(currentIndex)]);
}

void WaveSystem::CheckGenerateWave() {
    if (!currentEnemies) return;
    // A ship destroyed without dying (a content fault, or the scene tearing down) is gone too:
    // counting it as alive would hold its wave for ever.
    const bool allGone =
        std::all_of(currentEnemies->begin(), currentEnemies->end(),
                    [](const Handle<Health>& h) { return !h || h->aliveStatus() == Health::State::Dead; });
    if (!allGone) return;
    // Past the last wave the index stays put: the win step repeats without the count running on.
    if (currentIndex < static_cast<int>(enemyConfigs.size())) ++currentIndex;
    GenerateWave();
}

// The announcement fades in and out over the wave's first moments; the ships appear at once under it.
void WaveSystem::announceWave() {
    if (waveIndicatorText) waveIndicatorText->text = kWavePrefix + std::to_string(currentIndex + 1);
    playSound("wave indicator");
    Handle<platform::PanelGroup> indicator = waveIndicatorCG;
    Handle<platform::PanelGroup> controls = gameControlCG;
    if (indicator) indicator->object().setSwitchedOn(true);
    if (controls) controls->interactable = false;
    scene()
        .tweens()
        .value(object(), 0.0f, 1.0f, waveIndicatorTweenTime,
               [indicator](float alpha) {
                   if (indicator) indicator->alpha = alpha;
               })
        .ease(platform::Ease::InOutCubic)
        .pingPong(1)
        .onComplete([self = Handle<WaveSystem>(this), indicator, controls] {
            if (indicator) indicator->object().setSwitchedOn(false);
            if (self) giveControlsBack(*self, controls);
        });
}

void WaveSystem::spawnWave(const EnemyConfiguration& wave) {
    for (const Enemy& entry : wave.enemies) {
        if (!entry.prefab) continue;
        for (int i = 0; i < entry.amount; ++i) spawnEnemy(*entry.prefab);
    }
}

void WaveSystem::spawnEnemy(const platform::Template& prefab) {
    position = drawFieldPosition(threshold, range);
    const platform::Quat rotation = drawSpawnRotation();
    platform::SceneObject& ship = scene().copyOf(prefab, platform::Vec3(position, 0.0f), rotation, &object());
    if (Health* health = ship.findComponent<Health>())
        currentEnemies->push_back(health);
    else  // it could never be counted dead, and its wave would never end
        platform::Log::error("WaveSystem: the enemy template '" + prefab.name() +
                             "' has no Health; it does not count");
}

// The wave system's own x, y and w with a random z in [0, 1], normalised when applied: for an
// unrotated wave system a turn of 0 to 90 degrees about the view axis.
platform::Quat WaveSystem::drawSpawnRotation() const {
    const platform::Quat own = object().rotation();
    return platform::Quat(own.w, own.x, own.y, Random::range(0.0f, 1.0f));
}

}  // namespace game
