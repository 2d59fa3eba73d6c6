#pragma once
// The settings panel of the main menu: three on/off toggles for music, sound and graphics. The
// saved states are loaded into the toggles and applied when the panel first becomes active; each
// toggle's change, bound in the scene data to SaveData, saves all three and applies them.
//   sound     the master volume of all output: 1 on, 0 off (music included);
//   graphics  the quality preset: 2 on, 0 off;
//   music     the ambient music through the scene's audio manager, for this scene and later ones.
// The record "settings" holds the three states in the order graphics, music, sound.
#include <optional>

#include "platform/core/SceneObject.h"
#include "platform/ui/UiControls.h"

namespace platform {
class Engine;
}

namespace game {

class Settings : public platform::Component {
  public:
    QUORVANE_COMPONENT(Settings)

    /// The stored states, in the record's order.
    struct Stored {
        bool graphics = true;
        bool music = true;
        bool sound = true;
    };

    platform::Handle<platform::Toggle> musicToggle;
    platform::Handle<platform::Toggle> soundToggle;
    platform::Handle<platform::Toggle> graphicsToggle;

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    void onSceneStart() override;

    /// The "settings" record, or nothing when there is none or it is not three booleans (a
    /// damaged record is logged and set aside as the save store does).
    static std::optional<Stored> loadStored();
    /// Applies the saved settings once at start-up, before the first scene plays: the master
    /// volume, the quality preset and the music flag (without a record they stay), and the keys
    /// and gamepad buttons the player has chosen (ControlsManager), over the front end's defaults.
    static void applySavedAtStartUp(platform::Engine& engine);

  private:
    void LoadData();
    void SaveData();
    void UpdateSettings();
    void UpdateSound();
    void UpdateGraphics();
    void UpdateMusic();
};

}  // namespace game
