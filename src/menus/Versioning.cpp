/*
 * Writes the version at scene start; an object without a text component is left alone.
 */
#include "menus/Versioning.h"

#include "platform/core/AppInfo.h"
#include "platform/ui/UiControls.h"

namespace game {

void Versioning::onSceneStart() {
    if (auto* label = object().findComponent<platform::Text>())
        label->text = "v" + std::string(platform::AppInfo::version());
}

}  // namespace game
