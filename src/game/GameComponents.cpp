/*
 * Enters the game's component types in the table that the caller passes as `types`, so that scene
 * data can refer to them, then sets up the names used for checking content. The function keeps no
 * state of its own and makes one straight pass: component types first, then the known tags and
 * sounds, then the text fields that hold names. The last two steps are joined only by the text of
 * the kind, such as "sound", which both sides must spell alike.
 */
#include "game/GameComponents.h"

#include "blocks/BlastReach.h"
#include "blocks/BlockGenerator.h"
#include "blocks/Boom.h"
#include "blocks/BoomBlock.h"
#include "blocks/DebrisBlock.h"
#include "blocks/DestroyBlock.h"
#include "blocks/FirePowerBlock.h"
#include "blocks/HeartBlock.h"
#include "blocks/ShieldBlock.h"
#include "blocks/SpeedBlock.h"
#include "blocks/StatusText.h"
#include "enemies/DieEnemy.h"
#include "enemies/DriftBack.h"
#include "enemies/Drop.h"
#include "enemies/EnemyAI.h"
#include "level/ControlsLayout.h"
#include "level/DialogueScreen.h"
#include "level/EnemyMarkers.h"
#include "level/GameManager.h"
#include "level/LevelHints.h"
#include "level/LosePanel.h"
#include "level/PausePanel.h"
#include "level/SpawnPlayer.h"
#include "level/WaveSystem.h"
#include "level/WinPanel.h"
#include "menus/AnimationSequencer.h"
#include "menus/AsyncLoadManager.h"
#include "menus/CoinUpdater.h"
#include "menus/ControlSettings.h"
#include "menus/CursorAnimation.h"
#include "menus/EndScreen.h"
#include "menus/Fader.h"
#include "menus/KeyBindings.h"
#include "menus/LevelPages.h"
#include "menus/LevelSelector.h"
#include "menus/LevelSelectorNavigation.h"
#include "menus/LoadShipData.h"
#include "menus/RandomWords.h"
#include "menus/Settings.h"
#include "menus/ShipSO.h"
#include "menus/ShopPage.h"
#include "menus/ShopSelectorNavigation.h"
#include "menus/ShopShips.h"
#include "menus/StartAnimationManager.h"
#include "menus/StartScreen.h"
#include "menus/StartUI.h"
#include "menus/TitleNotice.h"
#include "menus/Versioning.h"
#include "services/AudioManager.h"
#include "services/ScreenShaker.h"
#include "shared/Health.h"
#include "shared/StatController.h"
#include "shared/Tags.h"
#include "ship/Bullet.h"
#include "ship/DiePlayer.h"
#include "ship/PickCoin.h"
#include "ship/PlayerMovement.h"
#include "ship/ProjectilePool.h"
#include "ship/Shoot.h"
#include "ship/ShootEvent.h"

namespace game {

void registerGameComponents(platform::ComponentTypes& types) {
    // A new component needs its header included above and its own line in this list; without that
    // line this function does not make the type known to `types`, even though the class compiles.
    types.add<AudioManager>();
    types.add<SpawnPlayer>();
    types.add<GameManager>();
    types.add<WinPanel>();
    types.add<LosePanel>();
    types.add<PausePanel>();
    types.add<ControlsLayout>();
    types.add<StatController>();
    types.add<DialogueScreen>();
    types.add<EnemyMarkers>();
    types.add<LevelHints>();
    types.add<StatusText>();
    types.add<ScreenShaker>();
    types.add<Health>();
    types.add<DestroyBlock>();
    types.add<BlockGenerator>();
    types.add<Boom>();
    types.add<BlastReach>();
    types.add<BoomBlock>();
    types.add<DebrisBlock>();
    types.add<SpeedBlock>();
    types.add<EnemyAI>();
    types.add<DieEnemy>();
    types.add<DriftBack>();
    types.add<Drop>();
    types.add<WaveSystem>();
    // This one goes through a function of its own, which receives the same `types`. The shorter
    // registration in src/level calls it too, so a change there reaches both.
    registerStartAnimationManager(types);
    types.add<Fader>();
    types.add<AsyncLoadManager>();
    types.add<EndScreen>();
    types.add<AnimationSequencer>();
    types.add<CursorAnimation>();
    types.add<RandomWords>();
    types.add<Settings>();
    types.add<ControlSettings>();
    types.add<KeyBindings>();
    types.add<TitleNotice>();
    types.add<StartScreen>();
    types.add<StartUI>();
    types.add<Versioning>();
    types.add<LevelSelector>();
    types.add<LevelPages>();
    types.add<LevelSelectorNavigation>();
    types.add<ShopSelectorNavigation>();
    types.add<LoadShipData>();
    types.add<ShopShips>();
    types.add<ShopPage>();
    types.add<CoinUpdater>();
    types.add<PlayerMovement>();
    types.add<Shoot>();
    types.add<ShootEvent>();
    types.add<Bullet>();
    types.add<ProjectilePool>();
    types.add<DiePlayer>();
    types.add<PickCoin>();
    types.add<FirePowerBlock>();
    types.add<HeartBlock>();
    types.add<ShieldBlock>();

    // What the code looks for, so that the content check refuses a misspelt tag or sound.
    types.addNames("tag", tags::kAll);
    // Code asks for sounds by plain text, as in playSound("lose") or playSound("dialogue"), which
    // the compiler cannot check. A sound newly used in code therefore belongs in this list too.
    types.addNames("sound", kSoundNames);
    // `Sound` and `ShipImage` are not added as components above; only their text fields are
    // described here. The second argument is the kind of name the field holds.
    types.nameField<Sound>("name", "sound");
    // A `Sound` thus carries two different kinds of name: its `name` is of the kind listed just
    // above, its `clip` of a separate kind for which this function adds no list.
    types.nameField<Sound>("clip", "clip");
    types.nameField<ShipImage>("picture", "shape");
}

}  // namespace game
