#include "level/LevelHints.h"

#include "level/PanelFlow.h"
#include "platform/core/SceneObject.h"
#include "save/HintManager.h"
#include "shared/PlayerShip.h"
#include "shared/ShipStatus.h"

namespace game {

using platform::Handle;
using platform::PanelGroup;

namespace {
/// How far the stick must be pushed for the pilot to have steered, of its full reach.
constexpr float kSteered = 0.5f;
}  // namespace

void LevelHints::fields(platform::FieldVisitor& f) {
    f("joystick", joystick)("fireButton", fireButton)("steerHint", steerHint)("fireHint", fireHint);
    f("dashHint", dashHint)("fadeTime", fadeTime, {0, 10});
}

void LevelHints::onSceneStart() {
    if (HintManager::Shown()) {
        for (const Handle<PanelGroup>& hint : {steerHint, fireHint, dashHint})
            if (hint) hint->object().setSwitchedOn(false);
        setEnabled(false);
        return;
    }
    // Every press counts, however short: one that comes and goes between two frames fires too.
    if (fireButton)
        fireButton->addPressListener([self = Handle<LevelHints>(this)] {
            if (self) self->firePressed_ = true;
        });
}

void LevelHints::onFrame(float) {
    // Shown once the pilot can act on them: a player who leaves during the dialogue sees them next time.
    if (!recorded_ && joystick && joystick->isInteractable()) {
        HintManager::MarkShown();
        recorded_ = true;
    }
    if (!steered_ && joystick && glm::length(joystick->direction()) >= kSteered) dismiss(steerHint, steered_);
    if (!fired_ && firePressed_) dismiss(fireHint, fired_);
    if (!dashed_ && PlayerShip::current && isDashing(*PlayerShip::current)) dismiss(dashHint, dashed_);
}

void LevelHints::dismiss(Handle<PanelGroup> hint, bool& done) {
    done = true;
    fadeGroup(*this, hint, 0.0f, fadeTime, [hint] {
        if (hint) hint->object().setSwitchedOn(false);
    });
}

}  // namespace game
