#include "platform/Ui.h"

namespace platform {

void UiSystem::processInput(Input&) {}

}  // namespace platform
