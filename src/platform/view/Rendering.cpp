/*
 * Holds the state that is drawn for sprites, particles and trails, and the world boxes that bound
 * them. A particle system is started by play(); advance() then ages what is alive, emits what is
 * due and ends the system once emission is over and the last particle has died. A trail instead
 * samples its object's drawn position as it advances and lets old points expire by engine time.
 */
#include "platform/view/Rendering.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/view/FollowCamera.h"

namespace platform {

// ---- sprite ----

void SpriteRenderer::fields(FieldVisitor& f) {
    f("shape", shape)("color", color)("size", size, {0, 1000})("drawOrder", drawOrder, {-1000, 1000});
}

std::optional<WorldRect> SpriteRenderer::bounds() const {
    const SceneObject& o = object();
    const Quat rotation = o.rotation();
    const Vec3 scale = o.worldScale();
    const Vec2 half = glm::abs(size * Vec2(scale)) * 0.5f;
    const Vec2 right = Vec2(rotation * Vec3(1.0f, 0.0f, 0.0f));
    const Vec2 up = Vec2(rotation * Vec3(0.0f, 1.0f, 0.0f));
    // The upright box around a rotated sprite: half sizes (1, 0.5) turned by 90 degrees give (0.5,
    // 1). The absolute values above keep a mirrored, negatively scaled sprite from turning the box
    // inside out.
    const Vec2 extent = glm::abs(right) * half.x + glm::abs(up) * half.y;
    const Vec2 centre = Vec2(o.position());
    return WorldRect{centre - extent, centre + extent};
}

// ---- particles ----

void ParticleBurst::fields(FieldVisitor& f) {
    f("time", time, kSeconds)("count", count, {0, 1000});
}

void ColorOverLifetime::fields(FieldVisitor& f) {
    f("enabled", enabled)("color", color);
}

void Particles::fields(FieldVisitor& f) {
    f("duration", duration, kSeconds)("loop", loop)("playOnAwake", playOnAwake)("emissionRate", emissionRate,
                                                                                {0, 1000});
    f("bursts", bursts)("startLifetime", startLifetime, {0, 60})("startSpeed", startSpeed, {0, 1000})(
        "startSize", startSize, {0, 100});
    f("startColor", startColor)("spreadAngle", spreadAngle, {0, 360})("maxParticles", maxParticles,
                                                                      {0, 1000});
    f("colorOverLifetime", colorOverLifetime)("shape", shape)(
        "randomSeed", randomSeed, {-2147483648.0, 2147483647.0})("destroyWhenDone", destroyWhenDone)(
        "drawOrder", drawOrder, {-1000, 1000});
}

void Particles::onCreate() {
    Renderer::onCreate();
    const std::uint32_t seed = randomSeed != 0 ? static_cast<std::uint32_t>(randomSeed)
                                               : 0x9E3779B9u ^ (creationNumber() * 0x85EBCA6Bu);
    // The generator can never leave a state of 0 and would return 0 for ever.
    randomState_ = seed != 0 ? seed : 1u;
    // emit() stops at maxParticles, so with this room its push_back needs no new memory unless the
    // limit is raised later.
    particles_.reserve(static_cast<std::size_t>(std::max(maxParticles, 0)));
}

void Particles::onMadeAhead() {
    particles_.reserve(static_cast<std::size_t>(std::max(maxParticles, 0)));
}

void Particles::onSwitchOn() {
    Renderer::onSwitchOn();
    if (playOnAwake) play();
}

// Ends playback completely, so that the next play() passes its early return and begins at the
// start of a cycle.
void Particles::onSwitchOff() {
    stop(true);
    playing_ = false;
}

void Particles::play() {
    // A system that has stopped emitting but still has live particles gets past this: a new cycle
    // starts and the old particles live on beside it.
    if (playing_ && emitting_) return;
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0.0f;
    emissionDebt_ = 0.0f;
}

void Particles::stop(bool clearParticles) {
    emitting_ = false;
    if (clearParticles) particles_.clear();
    // With particles left, the system still counts as playing until advance() sees the last one
    // die.
    if (particles_.empty()) playing_ = false;
}

float Particles::nextRandom() {
    // xorshift32: small, fast and the same on every platform.
    std::uint32_t x = randomState_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState_ = x;
    // The top 24 bits fit a float exactly, and dividing by the largest such value makes both 0 and
    // 1 possible.
    return static_cast<float>(x >> 8) / 16777215.0f;
}

void Particles::emit(int count) {
    // Particles leave the object where it is drawn, so a moving emitter leaves a smooth stream.
    const Vec2 origin = Vec2(drawnPosition());
    const Vec2 up = Vec2(upOf(drawnRotation()));
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // Centred on the up axis: a spread of 90 gives turns from -45 to 45 degrees. One random
        // number is drawn per particle, so the sequence depends on how many were emitted before.
        const float turn = (nextRandom() - 0.5f) * spreadAngle;
        Particle p;
        p.position = origin;
        // Normalizing restores full speed when a tilted object's up axis is shortened in the
        // plane; if nothing of it is left there, the particle stands still.
        p.velocity = rotate(normalizedOrZero(up), turn) * startSpeed;
        p.lifetime = startLifetime;
        p.size = startSize;
        particles_.push_back(p);
    }
}

void Particles::advance(float dt) {
    // No number, or less than none, moves nothing; a huge one (a stall, a bad replay) ends every
    // particle and plays at most kMaxCyclesPerAdvance cycles, so that the loop below always ends.
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    // Live particles move before any are emitted, so new ones start this frame at age 0 on the
    // emitter.
    for (Particle& p : particles_) {
        p.age += dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    // Emission, cycle by cycle: bursts fire when the cycle's clock passes their time.
    const float cycle = std::max(duration, 0.001f);
    float remaining = std::min(dt, cycle * static_cast<float>(kMaxCyclesPerAdvance));
    for (int pass = 0; emitting_ && remaining > 0.0f && pass <= kMaxCyclesPerAdvance; ++pass) {
        // A step never crosses the end of a cycle: with duration 1, the clock at 0.9 and dt 0.3, a
        // looping system plays 0.1 and then 0.2.
        const float span = std::min(remaining, cycle - cycleTime_);
        const float from = cycleTime_, to = cycleTime_ + span;
        for (const ParticleBurst& burst : bursts)
            if (burst.time >= from && burst.time < to) emit(burst.count);
        // Fractions of a particle carry over: steps worth 0.6 each emit 0 and then 1, leaving 0.2.
        // Particles due while the system is full are dropped, not kept for later.
        emissionDebt_ += emissionRate * span;
        const int due = static_cast<int>(emissionDebt_);
        emissionDebt_ -= static_cast<float>(due);
        emit(due);
        cycleTime_ = to;
        remaining -= span;
        if (cycleTime_ >= cycle) {
            if (loop)
                cycleTime_ = 0.0f;
            else
                emitting_ = false;
        }
    }
    // A one-shot outlasts its cycle: with duration 1 and lifetime 1 it can play for about 2
    // seconds.
    if (playing_ && !emitting_ && particles_.empty()) {
        playing_ = false;
        if (destroyWhenDone) object().destroy();
    }
}

Color Particles::colorOf(const Particle& particle) const {
    if (!colorOverLifetime.enabled) return startColor;
    // A lifetime of 0 is read as the gradient's end instead of dividing by zero.
    const float t = particle.lifetime > 0.0f ? particle.age / particle.lifetime : 1.0f;
    const Color over = colorOverLifetime.color.evaluate(t);
    return {startColor.r * over.r, startColor.g * over.g, startColor.b * over.b, startColor.a * over.a};
}

std::optional<WorldRect> Particles::bounds() const {
    if (particles_.empty()) return std::nullopt;
    WorldRect box{particles_.front().position, particles_.front().position};
    float largest = 0.0f;
    for (const Particle& p : particles_) {
        box.include(p.position);
        largest = std::max(largest, p.size);
    }
    // Positions are centres, so half the largest size on every side covers each particle.
    const Vec2 pad(largest * 0.5f);
    return WorldRect{box.min - pad, box.max + pad};
}

// ---- trails ----

void Trail::fields(FieldVisitor& f) {
    f("time", time, {0, 60})("width", width, {0, 100})("colorGradient", colorGradient)(
        "minVertexDistance", minVertexDistance, {0, 100});
    f("emitting", emitting)("drawOrder", drawOrder, {-1000, 1000});
}

// Gives each key list separate first and last entries. With a single shared key, setting the start
// colour would change the end as well; the lone key is copied to position 1 so the look stays the
// same.
void Trail::ensureEnds() {
    if (colorGradient.colorKeys.empty()) colorGradient.colorKeys.push_back({Color::white(), 0.0f});
    if (colorGradient.colorKeys.size() == 1)
        colorGradient.colorKeys.push_back({colorGradient.colorKeys[0].color, 1.0f});
    if (colorGradient.alphaKeys.empty()) colorGradient.alphaKeys.push_back({1.0f, 0.0f});
    if (colorGradient.alphaKeys.size() == 1)
        colorGradient.alphaKeys.push_back({colorGradient.alphaKeys[0].alpha, 1.0f});
}

Color Trail::startColor() const {
    // Reading leaves the gradient untouched: empty lists count as opaque white.
    Color c = colorGradient.colorKeys.empty() ? Color::white() : colorGradient.colorKeys.front().color;
    c.a = colorGradient.alphaKeys.empty() ? 1.0f : colorGradient.alphaKeys.front().alpha;
    return c;
}

Color Trail::endColor() const {
    Color c = colorGradient.colorKeys.empty() ? Color::white() : colorGradient.colorKeys.back().color;
    c.a = colorGradient.alphaKeys.empty() ? 1.0f : colorGradient.alphaKeys.back().alpha;
    return c;
}

void Trail::setStartColor(Color color) {
    ensureEnds();
    colorGradient.colorKeys.front().color = color;
}

void Trail::setEndColor(Color color) {
    ensureEnds();
    colorGradient.colorKeys.back().color = color;
}

void Trail::onCreate() {
    Renderer::onCreate();
    reservePoints();
}

void Trail::reservePoints() {
    const float seconds = std::clamp(time, 0.0f, 60.0f);
    // The default 0.5 seconds gives 30 + 2 points. The clamp keeps a negative time from becoming a
    // huge size in the cast.
    points_.reserve(static_cast<std::size_t>(std::ceil(seconds * 60.0f)) + 2);
}

void Trail::onSwitchOff() {
    // Otherwise a trail switched on elsewhere would stretch from the old place to the new one.
    points_.clear();
}

void Trail::advance(float) {
    const double now = scene().engine().time().time;
    // Expiry comes before the check of `emitting`, so a trail that no longer emits still fades
    // away.
    std::erase_if(points_, [&](const TrailPoint& p) { return now - p.time > time; });
    const Vec2 here = Vec2(drawnPosition());  // the trail follows the object as it is drawn
    if (!emitting) return;
    // An object at rest adds no points; once its last one expires, the empty list lets a single
    // new one in where it stands.
    if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, now});
}

std::optional<WorldRect> Trail::bounds() const {
    const Vec2 head = Vec2(object().position());
    // Starting from the head gives a trail without points a box too, as wide as the trail.
    WorldRect box{head, head};
    for (const TrailPoint& p : points_) box.include(p.position);
    const Vec2 pad(width * 0.5f);
    return WorldRect{box.min - pad, box.max + pad};
}

void registerRenderingComponents(ComponentTypes& types) {
    types.add<SpriteRenderer>();
    types.add<Particles>();
    types.add<Trail>();
    types.add<FollowCamera>();
}

}  // namespace platform
