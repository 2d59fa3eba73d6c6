/*
 * Takes a level from request to scene switch while the loading screen is up. LoadAsync records the
 * request and fills the labels at once, then leaves the timed work to the static load sequence.
 * That sequence keeps the background load in `operation`, looks at it once a frame and ends in
 * either fadeToBlackThenActivate or loadFailed. Each wait is followed by a new test of the
 * loader's handle, since the loader may be gone by then.
 */
#include "menus/AsyncLoadManager.h"

#include <string>

#include "menus/Fader.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace game {

using platform::Handle;
using platform::PanelGroup;

void AsyncLoadManager::fields(platform::FieldVisitor& f) {
    f("loadingCircle", loadingCircle)("loadingCircleRotateSpeed", loadingCircleRotateSpeed,
                                      {-100000, 100000});
    f("blackPanelCG", blackPanelCG)("tweenTime", tweenTime, {0, 60});
    f("levelNameText", levelNameText)("flavourText", flavourText)("flavourLines", flavourLines);
}

void AsyncLoadManager::onCreate() {
    canvasGroup = object().findComponent<PanelGroup>();
    if (!canvasGroup) {
        platform::Log::error("AsyncLoadManager on \"" + object().name + "\" has no PanelGroup");
        return;
    }
    Handle<PanelGroup> group = canvasGroup;
    // The callback holds the group by handle and tests it, so a tick after the panel is gone
    // writes nothing.
    scene().tweens().value(object(), group->alpha, 1.0f, tweenTime, [group](float a) {
        if (group) group->alpha = a;
    });
}

void AsyncLoadManager::onPhysicsStep(float /*dt*/) {
    if (!loadingCircle) return;
    platform::SceneObject& circle = loadingCircle->object();
    // The minus makes the turn clockwise about z: at 180 degrees a second, a step of 0.02 s turns
    // the circle by -3.6 degrees.
    const float turn = -loadingCircleRotateSpeed * engine().time().stepSeconds;
    circle.setLocalRotation(platform::angleAxis(turn, platform::Vec3(0, 0, 1)) * circle.localRotation);
}

// A repeated request gets an empty handle, so its sequence ends at load's first test and the
// labels keep the first level's number.
platform::Sequence AsyncLoadManager::LoadAsync(int index) {
    const bool first = !loadRequested_;
    loadRequested_ = true;
    if (first) showLevel(index);
    return load(first ? Handle<AsyncLoadManager>(this) : Handle<AsyncLoadManager>(), index);
}

// Static, with the loader by handle: the sequence runs on the caller and must not outlive the loader.
platform::Sequence AsyncLoadManager::load(Handle<AsyncLoadManager> self, int index) {
    if (!self) co_return;
    co_await platform::wait(kWaitBeforeLoad);
    if (!self) co_return;
    const std::string name = "Level" + std::to_string(index);
    self->operation = self->engine().loadSceneInBackground(name);
    // Has to be set before the first wait below, or the level could take over before the screen is
    // black.
    self->operation->activationHeld = true;
    // Failure ends the loop too, so a load that stops short of 0.8 is not polled forever.
    while (!self->operation->failed() && !self->operation->isDone() &&
           self->operation->progress() <= kReadyProgress) {
        co_await platform::nextFrame();
        if (!self) co_return;
    }
    if (self->operation->failed()) {
        self->loadFailed();
        co_return;
    }
    self->fadeToBlackThenActivate();
}

void AsyncLoadManager::showLevel(int index) {
    if (levelNameText) levelNameText->text = kLevelNamePrefix + std::to_string(index);
    // With no lines there is nothing to draw from, and the label keeps its text.
    if (flavourText && !flavourLines.empty())
        flavourText->text = flavourLines[static_cast<std::size_t>(
            platform::Random::range(0, static_cast<int>(flavourLines.size())))];
}

void AsyncLoadManager::fadeToBlackThenActivate() {
    // The release shares ownership of the load, so it needs nothing from the loader when the fade
    // completes.
    std::shared_ptr<platform::AsyncLoad> held = operation;
    auto release = [held] { held->activationHeld = false; };
    Handle<PanelGroup> black = blackPanelCG;
    if (!black) {
        release();
        return;
    }
    scene()
        .tweens()
        .value(object(), black->alpha, 1.0f, tweenTime,
               [black](float a) {
                   if (black) black->alpha = a;
               })
        .onComplete(release);
}

void AsyncLoadManager::loadFailed() {
    platform::Log::error("No level scene \"" + operation->sceneName() +
                         "\" to load; back to the level selection");
    fadeToScene(*this, kFallbackScene);
}

}  // namespace game
