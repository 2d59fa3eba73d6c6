#pragma once
// The controls page of the settings: how the stick and buttons work and look in a level, and what
// the player feels. Four toggles (floating stick, left-handed, vibration, screen shake) and three
// steppers (dead zone, control size, opacity), each a value label with a button either side.
// The page shows the saved choices when it first opens, without saving anything; each toggle's
// change, bound in the scene data to SaveData, and each step saves them all in "controls"
// (ControlsManager). A level lays its controls out by them when it starts.
#include "platform/core/Component.h"
#include "platform/ui/UiControls.h"

namespace game {

class ControlSettings : public platform::Component {
  public:
    QUORVANE_COMPONENT(ControlSettings)

    platform::Handle<platform::Toggle> floatingToggle;
    platform::Handle<platform::Toggle> leftHandedToggle;
    platform::Handle<platform::Toggle> vibrationToggle;
    platform::Handle<platform::Toggle> shakeToggle;
    platform::Handle<platform::Text> deadZoneText;
    platform::Handle<platform::Text> sizeText;
    platform::Handle<platform::Text> opacityText;

    void fields(platform::FieldVisitor& f) override;
    /// "SaveData"; "StepDeadZone", "StepSize" and "StepOpacity" with the steps to go (-1 or 1):
    /// each stops at its table's ends.
    void operations(platform::OperationVisitor& ops) override;
    void onSceneStart() override;

  private:
    void SaveData();
    void step(int& value, int by);
    void showChoices();
    void showValues();
};

}  // namespace game
