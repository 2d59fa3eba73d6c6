#pragma once
// The rendering model: what the front end draws and the view tests for visibility. Nothing here
// draws. Sprites are vector shapes from the small library the front end knows ("square",
// "circle", "triangle", "ship", ...), particles are simulated in world space on scaled time with
// their own seeded random source (so a headless run has the same particles), and trails keep the
// recent positions of their object.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/SceneObject.h"
#include "platform/view/StepMotion.h"
#include "platform/view/View.h"

namespace platform {

class ComponentTypes;

class SpriteRenderer final : public Renderer {
  public:
    QUORVANE_COMPONENT(SpriteRenderer)

    /// Name of the vector shape to draw.
    std::string shape = "square";
    Color color = Color::white();
    /// Width and height before the object's scale.
    Vec2 size{1.0f, 1.0f};

    void fields(FieldVisitor& f) override;
    std::optional<WorldRect> bounds() const override;
};

/// A burst of particles at a time into each cycle of the system.
struct ParticleBurst {
    float time = 0.0f;
    int count = 0;
    void fields(FieldVisitor& f);
};

/// The colour-over-lifetime module: while enabled, a particle's colour is its start colour times
/// the gradient at its age over its lifetime.
struct ColorOverLifetime {
    bool enabled = false;
    Gradient color;
    void fields(FieldVisitor& f);
};

struct Particle {
    Vec2 position{0.0f};
    Vec2 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;
};

class Particles final : public Renderer {
  public:
    QUORVANE_COMPONENT(Particles)

    /// Seconds of one emission cycle (the system's main duration).
    float duration = 1.0f;
    /// Emission starts over at the end of each cycle until stopped.
    bool loop = false;
    /// Plays whenever the object becomes active.
    bool playOnAwake = true;
    /// Particles per second while emitting.
    float emissionRate = 10.0f;
    std::vector<ParticleBurst> bursts;
    float startLifetime = 1.0f;
    float startSpeed = 1.0f;
    float startSize = 0.2f;
    Color startColor = Color::white();
    /// Width in degrees of the cone around the object's up axis that particles leave in.
    float spreadAngle = 360.0f;
    int maxParticles = 200;
    ColorOverLifetime colorOverLifetime;
    /// Name of the vector shape each particle is drawn as.
    std::string shape = "circle";
    /// 0 picks a seed from the system's creation number in its scene.
    int randomSeed = 0;
    /// Destroys the system's object once it has finished playing (a one-shot effect copy).
    bool destroyWhenDone = false;

    void fields(FieldVisitor& f) override;
    std::optional<WorldRect> bounds() const override;

    /// Starts emitting from the beginning of a cycle; a system already playing goes on.
    void play();
    /// Stops emitting; live particles run out their lifetime unless `clearParticles`.
    void stop(bool clearParticles = false);
    /// Removes every live particle.
    void clear() { particles_.clear(); }
    /// From play until stopped, or (not looping) until its cycle ended and its particles died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    /// Seconds into the current cycle.
    float time() const { return cycleTime_; }

    std::span<const Particle> particles() const { return particles_; }
    /// The most emission cycles one advance plays (a frame is a fraction of a second: this is
    /// reached only after a stall), so that no frame length can hold the frame for long.
    static constexpr int kMaxCyclesPerAdvance = 1000;
    /// The colour `particle` is drawn in now.
    Color colorOf(const Particle& particle) const;

    void onCreate() override;
    void onSwitchOn() override;
    void onSwitchOff() override;
    void onMadeAhead() override;

  protected:
    void advance(float dt) override;

  private:
    void emit(int count);
    float nextRandom();  // 0..1

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0.0f;
    float emissionDebt_ = 0.0f;
    std::uint32_t randomState_ = 1;
};

struct TrailPoint {
    Vec2 position{0.0f};
    double time = 0.0;  ///< scaled seconds since the engine started, when recorded
};

class Trail final : public Renderer {
  public:
    QUORVANE_COMPONENT(Trail)

    /// Seconds a point of the trail lives.
    float time = 0.5f;
    float width = 0.1f;
    /// Colours along the trail, from the object (0) to the tail (1).
    Gradient colorGradient{{{Color::white(), 0.0f}, {Color::white(), 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}}};
    /// A new point is recorded once the object moved this far from the last one.
    float minVertexDistance = 0.1f;
    /// While false, no new points are recorded.
    bool emitting = true;

    void fields(FieldVisitor& f) override;
    std::optional<WorldRect> bounds() const override;

    /// The colour at the object's end: the gradient's first colour key and first alpha key.
    Color startColor() const;
    /// Sets the first colour key; the alpha keys stay as they are, so a fading trail keeps fading.
    void setStartColor(Color color);
    /// The colour at the tail's end: the gradient's last colour key and last alpha key.
    Color endColor() const;
    /// Sets the last colour key; the alpha keys stay as they are.
    void setEndColor(Color color);

    /// Recorded points, oldest first (the object's own position is the trail's head).
    std::span<const TrailPoint> points() const { return points_; }
    /// Forgets every recorded point.
    void clear() { points_.clear(); }

    void onCreate() override;
    void onSwitchOff() override;
    void onMadeAhead() override { reservePoints(); }

  protected:
    void advance(float dt) override;

  private:
    void ensureEnds();
    /// Room for the points of `time` seconds at a point a frame at 60 frames a second.
    void reservePoints();
    std::vector<TrailPoint> points_;
};

/// Registers SpriteRenderer, Particles, Trail and FollowCamera.
void registerRenderingComponents(ComponentTypes& types);

}  // namespace platform
