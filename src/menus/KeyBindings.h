#pragma once
// The keys-and-buttons page of the controls settings: one button per bound input and device,
// showing the key or gamepad button it is on. Clicking one asks the front end to catch the next
// key (or gamepad button) the player presses; the button says so meanwhile, and Escape (or the
// gamepad's Back) lets it be. What is caught is bound at once (an input that had it takes the old
// one, see InputBindings) and saved in "key_bindings". The reset button puts back the defaults.
// Leaving the page ends a catch still waiting.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/InputBindings.h"
#include "platform/ui/UiControls.h"

namespace game {

/// One key or button shown on the page: which input, on which device, and the label showing it.
struct BindingLabel {
    platform::BoundInput input = platform::BoundInput::Fire;
    platform::InputDevice device = platform::InputDevice::Keys;
    platform::Handle<platform::Text> label;

    void fields(platform::FieldVisitor& f);
};

class KeyBindings : public platform::Component {
  public:
    QUORVANE_COMPONENT(KeyBindings)

    /// What the page shows; entry i is the one "Catch" with argument i catches for.
    std::vector<BindingLabel> labels;

    void fields(platform::FieldVisitor& f) override;
    /// "Catch" (the index of an entry of `labels`) and "ResetDefaults".
    void operations(platform::OperationVisitor& ops) override;
    void onSceneStart() override;
    void onFrame(float) override;
    void onSwitchOff() override;

  private:
    void Catch(int entry);
    void ResetDefaults();
    void show();
    /// Saves the table when it differs from what was last saved or loaded.
    void saveWhenChanged();

    std::uint32_t shownChanges_ = 0;
    platform::InputBindings::Codes savedKeys_{};
    platform::InputBindings::Codes savedButtons_{};
};

}  // namespace game
