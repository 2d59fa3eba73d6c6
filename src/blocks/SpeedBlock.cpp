#include "blocks/SpeedBlock.h"

#include "blocks/BlockPickup.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "shared/Tags.h"
#include "ship/PlayerMovement.h"

namespace game {

using platform::Color;
using platform::Ease;
using platform::Gradient;
using platform::GradientColorKey;
using platform::Handle;

// What one boost saves at its start and eases back to at its end. The restore tweens outlive the
// boost's sequence, so the run's state is shared with them.
struct SpeedBlock::Saved {
    Gradient lightGradient;
    Gradient darkGradient;
    Gradient smokeGradient;  ///< the restore target
    Gradient sGradient;      ///< the working copy the smoke tweens rewrite and apply
    float orthoSize = 0.0f;
};

namespace {

bool hasTwoKeys(const Gradient& g, const char* what) {
    if (g.colorKeys.size() >= 2) return true;
    platform::Log::error(std::string("SpeedBlock: ") + what + " needs at least two colour keys");
    return false;
}

}  // namespace

void SpeedBlock::fields(platform::FieldVisitor& f) {
    f("speedTime", speedTime, {0, 60})("speedOrthoSize", speedOrthoSize, {0.1, 1000})(
        "speedOrthoTime", speedOrthoTime, {0, 60});
    f("lightTrail", lightTrail)("darkTrail", darkTrail)("smoke", smoke)("speedLight", speedLight);
    f("speedDark", speedDark)("speedSmoke", speedSmoke)("speedColorTweenTime", speedColorTweenTime, {0, 60});
}

void SpeedBlock::onCreate() {
    if (platform::SceneObject* camera = scene().findTagged(tags::kFollowCamera))
        vCam = camera->findComponent<platform::FollowCamera>();
}

void SpeedBlock::onSceneStart() {
    playerMovementScript = object().findComponent<PlayerMovement>();
    // Records for a boost and the restore of the one before, made now with room for the
    // gradients they will hold, so that a boost in play makes no heap call.
    savedRecords_.reserve(4);
    for (int i = 0; i < 2; ++i) {
        Saved& saved = *savedRecords_.emplace_back(std::make_shared<Saved>());
        if (lightTrail) saved.lightGradient = lightTrail->colorGradient;
        if (darkTrail) saved.darkGradient = darkTrail->colorGradient;
        if (smoke) saved.smokeGradient = saved.sGradient = smoke->colorOverLifetime.color;
        saved.sGradient.colorKeys.reserve(2);
    }
}

void SpeedBlock::onTriggerContact(platform::Collider* other) {
    if (!other || other->object().tag != tags::kSpeedBlock) return;
    takeBlock(other->object(), "powerup");
    if (!speedExec_) startSequence(boost());  // its first step sets speedExec at once
}

platform::Sequence SpeedBlock::boost() {
    speedExec_ = true;
    if (statusTextScript) startSequence(statusTextScript->StartAnimation("EXTRA SPEED!"));
    if (speedLines) speedLines->play();
    if (playerMovementScript) playerMovementScript->BoostSpeed();
    const std::shared_ptr<Saved> saved = freeSaved();
    if (lightTrail) saved->lightGradient = lightTrail->colorGradient;
    if (darkTrail) saved->darkGradient = darkTrail->colorGradient;
    if (smoke) {
        saved->smokeGradient = smoke->colorOverLifetime.color;
        smoke->colorOverLifetime.enabled = true;  // and it stays enabled after the boost
        saved->sGradient = smoke->colorOverLifetime.color;
    }
    if (vCam) saved->orthoSize = vCam->orthographicSize;
    startTweens(saved, false);

    co_await platform::wait(speedTime);

    startTweens(saved, true);
    if (playerMovementScript) playerMovementScript->UnBoostSpeed();
    speedExec_ = false;
}

// A record that no boost, restore or tween still holds, its gradients' storage kept from the
// boosts before (a boost writes each part of it it reads later); a new one when all are held.
std::shared_ptr<SpeedBlock::Saved> SpeedBlock::freeSaved() {
    for (const std::shared_ptr<Saved>& saved : savedRecords_)
        if (saved.use_count() == 1) return saved;
    return savedRecords_.emplace_back(std::make_shared<Saved>());
}

// The seven tweens of a boost (or of its restore, from the boost values back to the saved ones),
// all eased out circular.
void SpeedBlock::startTweens(const std::shared_ptr<Saved>& saved, bool restoring) {
    platform::Tweens& tweens = scene().tweens();
    const float colorTime = speedColorTweenTime;
    auto pick = [restoring](const Color& savedColor, const Color& boostColor, bool from) {
        return (from != restoring) ? savedColor : boostColor;
    };

    if (Handle<platform::Particles> smokeSystem = smoke;
        smokeSystem && hasTwoKeys(saved->smokeGradient, "the smoke's colour over lifetime") &&
        hasTwoKeys(speedSmoke, "speedSmoke")) {
        for (int k = 0; k < 2; ++k) {
            const Color from =
                pick(saved->smokeGradient.colorKeys[k].color, speedSmoke.colorKeys[k].color, true);
            const Color to =
                pick(saved->smokeGradient.colorKeys[k].color, speedSmoke.colorKeys[k].color, false);
            const float keyTime =
                restoring ? saved->smokeGradient.colorKeys[k].time : speedSmoke.colorKeys[k].time;
            tweens
                .color(smokeSystem->object(), from, to, colorTime,
                       [saved, smokeSystem, k, keyTime](const Color& c) {
                           // Exactly two keys: this one tweened, the other as the other tween left it.
                           // Written in place, so that a frame of the tween makes no heap call.
                           Gradient& g = saved->sGradient;
                           const GradientColorKey other =
                               g.colorKeys.size() > 1 ? g.colorKeys[1 - k] : g.colorKeys[0];
                           g.colorKeys.resize(2);
                           g.colorKeys[k] = {c, keyTime};
                           g.colorKeys[1 - k] = other;
                           if (smokeSystem) smokeSystem->colorOverLifetime.color = g;
                       })
                .ease(Ease::OutCircular);
        }
    }

    auto trailTweens = [&](Handle<platform::Trail> trail, const Gradient& savedGradient,
                           const Gradient& boostGradient, const char* name) {
        if (!trail || !hasTwoKeys(savedGradient, name) || !hasTwoKeys(boostGradient, name)) return;
        for (int k = 0; k < 2; ++k) {
            const Color from = pick(savedGradient.colorKeys[k].color, boostGradient.colorKeys[k].color, true);
            const Color to = pick(savedGradient.colorKeys[k].color, boostGradient.colorKeys[k].color, false);
            tweens
                .color(trail->object(), from, to, colorTime,
                       [trail, k](const Color& c) {
                           if (!trail) return;
                           if (k == 0)
                               trail->setStartColor(c);
                           else
                               trail->setEndColor(c);
                       })
                .ease(Ease::OutCircular);
        }
    };
    trailTweens(lightTrail, saved->lightGradient, speedLight, "lightTrail");
    trailTweens(darkTrail, saved->darkGradient, speedDark, "darkTrail");

    if (Handle<platform::FollowCamera> camera = vCam) {
        const float from = restoring ? speedOrthoSize : saved->orthoSize;
        const float to = restoring ? saved->orthoSize : speedOrthoSize;
        tweens
            .value(camera->object(), from, to, speedOrthoTime,
                   [camera](float size) {
                       if (camera) camera->orthographicSize = size;
                   })
            .ease(Ease::OutCircular);
    }
}

}  // namespace game
