/*
 * Moves an orthographic camera after its target and shakes the view with repeatable noise.
 * beginStep() and endStep() record the target's motion around each physics step, and advance()
 * uses that once a frame to aim at the drawn position. The shake is kept in offset_ and added only
 * when the view is read, so it never feeds back into the following.
 */
#include "platform/view/FollowCamera.h"

#include <cmath>
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"

namespace platform {

namespace {

// A gradient (slope) at each whole step of noise time, from a fixed hash: the same on every run.
float slopeAt(std::int64_t i, std::uint32_t channel) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 0x9E3779B1u ^ channel * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Maps the full 32-bit range onto -1..1: 0 gives -1 and the largest value gives 1.
    return static_cast<float>(h) / 2147483647.5f - 1.0f;
}

// One-dimensional gradient noise in about -1..1: smooth, and 0 at every whole step.
float smoothNoise(double t, std::uint32_t channel) {
    // The fraction is taken in double before it is narrowed, so the noise stays smooth after a
    // long run; floor keeps it in 0..1 for negative times too.
    const double cell = std::floor(t);
    const auto i = static_cast<std::int64_t>(cell);
    const float f = static_cast<float>(t - cell);
    // Runs from 0 to 1 with no slope at either end, so neighbouring cells join without a kink; at
    // f = 0.5 it is 0.5.
    const float fade = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
    const float a = slopeAt(i, channel) * f;
    const float b = slopeAt(i + 1, channel) * (f - 1.0f);
    // The factor 2 fills the range: slopes 1 and -1 at f = 0.5 give a = b = 0.5, hence the peak of
    // 1.
    return 2.0f * (a + (b - a) * fade);
}

}  // namespace

void CameraNoise::fields(FieldVisitor& f) {
    f("amplitudeGain", amplitudeGain, {0, 100})("frequencyGain", frequencyGain, {0, 100})(
        "amplitude", amplitude, {0, 100})("frequency", frequency, {0, 1000});
}

void FollowCamera::fields(FieldVisitor& f) {
    f("followTarget", followTarget)("orthographicSize", orthographicSize, {0.1, 1000})(
        "damping", damping, {0, 10})("noise", noise);
}

float FollowCamera::aspect() const {
    const Input& input = engine().input();
    // Without a screen size yet, a square view avoids a division by zero.
    if (input.screenWidth() <= 0 || input.screenHeight() <= 0) return 1.0f;
    return static_cast<float>(input.screenWidth()) / static_cast<float>(input.screenHeight());
}

Vec2 FollowCamera::viewCenter() const {
    return Vec2(object().position()) + offset_;
}

WorldRect FollowCamera::viewRect() const {
    const Vec2 half(orthographicSize * aspect(), orthographicSize);
    const Vec2 centre = viewCenter();
    return WorldRect{centre - half, centre + half};
}

FollowCamera* FollowCamera::main(Scene& scene) {
    return dynamic_cast<FollowCamera*>(scene.system<ViewSystem>().mainCamera());
}

void FollowCamera::onCreate() {
    scene().system<platform::ViewSystem>().addCamera(*this);
}

void FollowCamera::onDestroy() {
    scene().system<platform::ViewSystem>().removeCamera(*this);
}

// All three callbacks fetch the target here, so whichever runs first after a change drops the old
// motion.
SceneObject* FollowCamera::trackedTarget() {
    SceneObject* target = followTarget.get();
    if (tracked_.get() != target) {  // a new target (a respawned ship) has no motion from the old one
        tracked_ = Handle<SceneObject>(target);
        targetMotion_.reset();
    }
    return target;
}

void FollowCamera::beginStep() {
    if (SceneObject* target = trackedTarget()) targetMotion_.beginStep(*target);
}

void FollowCamera::endStep() {
    if (SceneObject* target = trackedTarget()) targetMotion_.endStep(*target);
}

void FollowCamera::advance(float dt) {
    if (SceneObject* target = trackedTarget()) {
        SceneObject& self = object();
        const Vec3 here = self.position();
        const Vec2 goal = Vec2(targetMotion_.drawnPosition(*target, engine().time().stepFraction));
        float blend = 1.0f;
        // The gap shrinks by the same share over a given time at any frame rate: after `damping`
        // seconds about 63% is closed, in one frame or in many.
        if (damping > 0.0f) blend = 1.0f - std::exp(-dt / damping);
        const Vec2 next = glm::mix(Vec2(here), goal, blend);
        self.setPosition(Vec3(next, here.z));
    }
    // Time is accumulated rather than computed from a clock, so a new frequency changes the pace
    // without a jump.
    noiseTime_ += static_cast<double>(dt) * noise.frequency * noise.frequencyGain;
    const float scale = noise.amplitude * noise.amplitudeGain;
    // The noise is 0 at whole steps, so the half-step shift keeps both axes from resting at the
    // same moment.
    offset_ = Vec2(smoothNoise(noiseTime_, 1u), smoothNoise(noiseTime_ + 0.5, 2u)) * scale;
}

}  // namespace platform
