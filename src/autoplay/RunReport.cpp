/*
 * Builds one level's result by looking at the scene after every frame and comparing it with what
 * was kept from the frame before. afterFrame does all the gathering: it starts afresh when the
 * scene's name changes, fills in the running values, and freezes the result once the level is won
 * or lost. The cause of death and the early damage come from differences between frames, so
 * skipped calls would blur them. line and secondsSinceEnd only read what was gathered.
 */
#include "autoplay/RunReport.h"

#include <cstdio>
#include <cstdlib>

#include "level/WaveSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/view/Rendering.h"
#include "save/CoinManager.h"
#include "shared/Health.h"
#include "shared/PlayerShip.h"
#include "shared/StatController.h"
#include "ship/PlayerMovement.h"

namespace app {

namespace {

// A blast reaches this far (the explosive blocks' blast radius, with room for the ship's size).
constexpr float kBlastReach = 4.0f;
// The most one hit of a shot takes.
constexpr int kShotDamage = 20;
// The opening of a level whose damage the report counts: how gentle the start is.
constexpr double kEarlySeconds = 20.0;

game::WaveSystem* findWaves(platform::Scene& scene) {
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (auto* waves = scene.root(i).findInChildren<game::WaveSystem>(true)) return waves;
    return nullptr;
}

const char* outcomeWord(LevelResult::Outcome o) {
    switch (o) {
        case LevelResult::Outcome::Won:
            return "won";
        case LevelResult::Outcome::Lost:
            return "lost";
        case LevelResult::Outcome::Running:
            break;
    }
    return "unfinished";
}

}  // namespace

// Zero until the release, even for a level already over; after the end `now` no longer counts.
// Released at 3.0 and ended at 45.5 gives 42.5, whenever it is asked.
double LevelResult::playSeconds(double now) const {
    if (releasedAt < 0.0) return 0.0;
    return (endedAt >= 0.0 ? endedAt : now) - releasedAt;
}

void RunReport::afterFrame(platform::Engine& engine) {
    platform::Scene& scene = engine.activeScene();
    if (scene.name() != result_.scene) {
        result_ = LevelResult();
        result_.scene = scene.name();
        // -1 marks that no hit points have been read yet, so the first reading cannot pass for
        // damage.
        lastHp_ = -1;
        explosives_.clear();
    }
    game::WaveSystem* waves = findWaves(scene);
    platform::SceneObject* ship = game::PlayerShip::current.get();
    // Set before the early return, so inLevel() stays current even after the result is frozen.
    inLevel_ = waves && ship;
    if (!inLevel_ || ended()) return;
    const double now = engine.time().time;

    auto* movement = ship->findComponent<game::PlayerMovement>();
    if (result_.releasedAt < 0.0 && movement && movement->can_move) result_.releasedAt = now;
    result_.waves = static_cast<int>(waves->enemyConfigs.size());
    // The index counts from 0: index 2 of 5 waves gives 3, and an index past the last still gives
    // 5.
    if (waves->currentEnemies) result_.wave = std::min(waves->currentIndex + 1, result_.waves);
    if (auto* stats = game::StatController::instance.get()) {
        result_.score = stats->sceneScoreAmount;
        result_.coins = game::CoinManager::GetAmount() - stats->sceneCoinAmount;
    }

    // This frame's explosives go into the spare buffer, which then trades places with last frame's.
    std::vector<platform::Vec2>& explosives = spareExplosives_;
    explosives.clear();
    for (const platform::Renderer* r : scene.system<platform::ViewSystem>().renderers()) {
        const auto* sprite = dynamic_cast<const platform::SpriteRenderer*>(r);
        if (sprite && sprite->isEnabledInScene() && sprite->shape == "block.boom")
            explosives.push_back(platform::Vec2(sprite->object().position()));
    }

    const game::Health* health = ship->findComponent<game::Health>();
    const int hp = health ? health->GetHP() : 0;
    if (health && health->aliveStatus() == game::Health::State::Dead) {
        result_.outcome = LevelResult::Outcome::Lost;
        result_.endedAt = now;
        // What took the last hit points: a shot takes a little; a blast or a ram takes them all.
        const platform::Vec2 at(ship->position());
        bool blastNearby = false;
        for (const platform::Vec2& before : explosives_) {
            bool stillThere = false;
            for (const platform::Vec2& e : explosives) stillThere = stillThere || e == before;
            if (!stillThere && glm::distance(before, at) < kBlastReach) blastNearby = true;
        }
        // The hit points before the fatal frame decide first: 15 left reads as a shot even with a
        // blast nearby, while 60 left reads as explosive if a block less than 4 units away
        // vanished, else as a ram.
        if (lastHp_ >= 0 && lastHp_ <= kShotDamage)
            result_.cause = "shot";
        else if (blastNearby)
            result_.cause = "explosive";
        else
            result_.cause = "ram";
    } else if (waves->winPanel && waves->winPanel->isActiveInScene()) {
        // Reached only while the ship is not dead, so dying in the frame that shows the win panel
        // counts as a loss.
        result_.outcome = LevelResult::Outcome::Won;
        result_.endedAt = now;
    }
    static const bool trace = std::getenv("QUORVANE_TRACE") != nullptr;
    if (trace && hp != lastHp_)
        std::fprintf(stderr, "t=%.2f hp %d -> %d at (%.1f, %.1f)\n", result_.playSeconds(now), lastHp_, hp,
                     ship->position().x, ship->position().y);
    // Only drops count: 100 to 80 adds 20, and healing back to 100 takes nothing off.
    if (result_.releasedAt >= 0.0 && lastHp_ > hp && now - result_.releasedAt <= kEarlySeconds)
        result_.earlyDamage += lastHp_ - hp;
    result_.hp = hp;
    lastHp_ = hp;
    // Must come after the death check, which needs last frame's positions to find blocks that have
    // vanished.
    explosives_.swap(explosives);
}

double RunReport::secondsSinceEnd(const platform::Engine& engine) const {
    return ended() ? engine.time().time - result_.endedAt : 0.0;
}

// The field damage20 carries earlyDamage; its 20 matches kEarlySeconds.
std::string RunReport::line(const platform::Engine& engine, unsigned seed, int ship) const {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "{\"scene\":\"%s\",\"seed\":%u,\"ship\":%d,\"result\":\"%s\",\"seconds\":%.2f,\"score\":%d,"
                  "\"coins\":%d,\"hp\":%d,\"wave\":%d,\"waves\":%d,\"cause\":\"%s\",\"released\":%s,"
                  "\"damage20\":%d}",
                  result_.scene.c_str(), seed, ship, outcomeWord(result_.outcome),
                  result_.playSeconds(engine.time().time), result_.score, result_.coins, result_.hp,
                  result_.wave, result_.waves, result_.cause.c_str(),
                  result_.releasedAt >= 0.0 ? "true" : "false", result_.earlyDamage);
    return buffer;
}

}  // namespace app
