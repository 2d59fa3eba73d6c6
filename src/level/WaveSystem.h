#pragma once
// The level's enemy waves. Each wave is announced with "WAVE " and its number fading in and out
// while the game controls are held, and its ships are spawned at once at random whole-number
// positions in a square around the world origin, outside a central keep-out square. After every
// frame the wave system checks whether every ship of the wave is dead and starts the next wave;
// after the last one it shows the win panel.
//
// The level driver switches it off when it is created and on after the opening dialogue, so its
// scene start, and with it the first wave, waits until then.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/UiControls.h"
#include "shared/Health.h"

namespace game {

/// One kind of enemy ship in a wave and how many of it.
struct Enemy {
    platform::TemplateRef prefab;  ///< an enemy ship carrying Health and EnemyAI
    std::uint8_t amount = 0;       ///< copies of `prefab` the wave spawns

    void fields(platform::FieldVisitor& f);
};

/// One wave: its entries, spawned in order.
struct EnemyConfiguration {
    std::vector<Enemy> enemies;

    void fields(platform::FieldVisitor& f);
};

class WaveSystem : public platform::Component {
  public:
    QUORVANE_COMPONENT(WaveSystem)

    static constexpr const char* kWavePrefix = "WAVE ";

    std::vector<EnemyConfiguration> enemyConfigs;  ///< the level's waves, in order
    /// The Health of every ship spawned for the current wave; none before the scene start.
    std::optional<std::vector<platform::Handle<Health>>> currentEnemies;
    platform::Handle<platform::PanelGroup> waveIndicatorCG;  ///< the announcement, on only while it shows
    platform::Handle<platform::Text> waveIndicatorText;      ///< the announcement's text
    platform::Handle<platform::PanelGroup> gameControlCG;    ///< the on-screen game controls
    float waveIndicatorTweenTime = 1.0f;  ///< seconds of each half of the announcement's fade
    platform::ObjectRef winPanel;
    int threshold = 4;              ///< half-width of the central keep-out square
    int range = 10;                 ///< half-width of the spawn square
    int currentIndex = 0;           ///< index into `enemyConfigs` of the current wave
    platform::Vec2 position{0.0f};  ///< the spawn position being placed

    void fields(platform::FieldVisitor& f) override;
    /// Makes every ship of every wave ahead, and what each drops, while the level loads: the waves
    /// take them ready made in play (the same ships, without building them then).
    void onCreate() override;
    /// Starts the first wave.
    void onSceneStart() override;
    void onAfterFrame() override { CheckGenerateWave(); }

    /// Starts the wave at `currentIndex`, or shows the win panel when there is none.
    void GenerateWave();
    /// Moves on to the next wave once every ship of the current one is dead (destroyed ships whose
    /// Health never ran out do not count). Does nothing before the scene start.
    void CheckGenerateWave();

  private:
    void announceWave();
    void spawnWave(const EnemyConfiguration& wave);
    void spawnEnemy(const platform::Template& prefab);
    platform::Quat drawSpawnRotation() const;
};

}  // namespace game
