/*
 * Hands each UI component type to the ComponentTypes registry that the caller passes in, keeping
 * no state itself; a new UI component needs its own add line here to be registered by this call.
 */
#include "platform/ui/UiComponents.h"

#include "platform/core/ComponentTypes.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/RowLayout.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"

namespace platform {

void registerUiComponents(ComponentTypes& types) {
    types.add<UiCanvas>();
    types.add<UiRect>();
    types.add<PanelGroup>();
    types.add<Image>();
    types.add<Text>();
    types.add<Button>();
    types.add<Toggle>();
    types.add<ActionBinding>();
    types.add<Joystick>();
    types.add<RowLayout>();
}

}  // namespace platform
