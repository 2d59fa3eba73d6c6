#include "platform/View.h"

namespace platform {

void ViewSystem::update() {}

}  // namespace platform
