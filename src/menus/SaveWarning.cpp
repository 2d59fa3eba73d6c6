#include "menus/SaveWarning.h"

#include "platform/core/StaticState.h"
#include "save/SerializationManager.h"

namespace game {

namespace {
// The player counts as told once the line has been up this long: a screen left at once (the
// title on a first launch, which goes straight to the intro) does not use up the telling.
constexpr float kSecondsToTell = 2.0f;
float shownSeconds = 0.0f;
const bool registered = (platform::StaticState::addReset([] { shownSeconds = 0.0f; }), true);
}  // namespace

void SaveWarning::fields(platform::FieldVisitor& f) {
    f("label", label);
}

void SaveWarning::onCreate() {
    if (label) label->setEnabled(false);
}

void SaveWarning::onFrame(float dt) {
    if (!label) return;
    if (!label->enabled()) {
        if (shownSeconds >= kSecondsToTell || !SerializationManager::cannotSave()) return;
        label->setEnabled(true);
    }
    shownSeconds += dt;
}

}  // namespace game
