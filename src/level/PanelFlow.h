#pragma once
// What the level's win, lose and pause panels share: their fades and the ways out of the level.
#include "menus/AsyncLoadManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SmallFunction.h"
#include "platform/core/Tween.h"
#include "platform/ui/PanelGroup.h"

namespace game {

/// The win, lose and pause panels: each says whether it is up. While one is, the level's game
/// controls stay off, whatever order the panels, their fades and the wave announcements end in.
class LevelPanel {
  public:
    virtual ~LevelPanel() = default;
    virtual bool isUp() const = 0;
};

/// The one rule for handing the level's game controls back (a resume, a wave announcement's end):
/// they come back on only while no panel but `closing` (the one handing them back) is up.
void giveControlsBack(platform::Component& asker, const platform::Handle<platform::PanelGroup>& controls,
                      const LevelPanel* closing = nullptr);

/// Tweens `group`'s alpha from where it stands to `to` over `seconds`, linearly, owned by `owner`'s
/// object; `done` runs when it completes.
platform::TweenHandle fadeGroup(platform::Component& owner, platform::Handle<platform::PanelGroup> group,
                                float to, float seconds, platform::SmallFunction<void()> done = nullptr);

/// The number of the level being played: the active scene's build index minus 1.
int currentLevelNumber(const platform::Component& panel);

/// Starts, on `panel`, the level loader's load of level `number`.
void loadLevel(platform::Component& panel, platform::Handle<AsyncLoadManager> loader, int number);

}  // namespace game
