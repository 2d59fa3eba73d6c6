#pragma once
// Flies an enemy ship. Each physics step it wanders or pursues the player, blends a fan of obstacle
// probes, a target direction and a fixed random bias into one steering vector, turns towards it,
// moves forward at a fixed speed, and holds its guns while the player lies inside its firing cone.
// Off-screen it hides its trails and switches off its box collider.
//
// Steps overlap: the probes are weighed from the rays cast at the end of the previous step, and
// the steering vector uses the probe vectors laid out then.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "ship/Shoot.h"

namespace game {

/// One obstacle probe of an enemy ship.
struct DetectionData {
    /// Every hit of the probe's last ray cast, nearest first; none until the first cast. The list
    /// is reused from cast to cast.
    std::optional<std::vector<platform::RayHit>> rayCastHit;
    /// The probe's world direction scaled by `weight`.
    platform::Vec2 detectionVector{0.0f};
    /// `seekWeight` while the probe is clear, `fleeWeight` while it is blocked; 0 when created.
    float weight = 0.0f;
    /// Green while clear, red while blocked, all zero when created; for the debug rays only.
    platform::Color debugDrawColor = platform::Color::clear();
};

/// A line the development tools may draw: from `origin` along `ray`, in `color`.
struct DebugRay {
    platform::Vec2 origin{0.0f};
    platform::Vec2 ray{0.0f};
    platform::Color color;
};

class EnemyAI : public platform::Component {
  public:
    QUORVANE_COMPONENT(EnemyAI)

    enum class State { MoveRandom = 0, FollowPlayer = 1 };

    static constexpr std::string_view kDetectionVectorsNull = "Detection vectors are null.";
    static constexpr platform::Color kProbeClearColor = platform::Color::green();
    static constexpr platform::Color kProbeBlockedColor = platform::Color::red();
    static constexpr platform::Color kAveragedVectorColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    static constexpr platform::Color kTargetVectorColor = platform::Color::white();
    static constexpr platform::Color kRandomVectorColor{1.0f, 0.0f, 1.0f, 1.0f};

    // ---- designer fields, set in the ship templates ----
    // Data for changing visibility
    platform::ObjectRef trails;  ///< the ship's trail effects, shown only while the ship is visible
    // Steer Data
    float speed = 5.0f;         ///< forward speed in units per second
    float rotateAmount = 5.0f;  ///< turn rate: one step turns this times the step length of the way
    // Obstacle detection
    float totalAngle = 90.0f;         ///< width in degrees of the probe fan
    float rayCastDistance = 2.0f;     ///< probe ray length per unit of probe weight
    int captureAmount = 5;            ///< number of probes
    float fleeWeight = -1.0f;         ///< weight of a blocked probe
    float seekWeight = 1.0f;          ///< weight of a clear probe
    float targetWeight = 1.0f;        ///< length of the target vector
    float randomVectorWeight = 0.2f;  ///< length of the fixed random bias
    // Timing
    float newRandomTime = 3.0f;                                     ///< seconds between new wander points
    platform::LayerMask hitLayerMask = platform::LayerMask::all();  ///< layers the probe rays hit
    // Player detection range
    float detectionSphereRadius = 10.0f;  ///< radius of the player detection circle
    platform::QueryFilter contactFilter;  ///< which colliders the detection circle reports
    int maxCollidersInView = 10;          ///< slots of the detection result buffer
    // Shooting
    std::vector<platform::Handle<game::Shoot>> shooters;  ///< the ship's guns
    int minimumAngleToShoot = 10;                         ///< half-width in degrees of the firing cone

    /// The rays of the last DrawDebug, for development tools: each probe's, then the steering,
    /// target and random vectors.
    const std::vector<DebugRay>& debugRays() const { return debugRays_; }
    /// The probes as the last step left them (weights, vectors, last hits), for development tools
    /// and for comparing runs.
    const std::vector<DetectionData>& probes() const { return detectionData; }

    void fields(platform::FieldVisitor& f) override;
    /// Sizes the lists that the start and the first step fill.
    void onMadeAhead() override;
    void onSceneStart() override;
    /// Steer, Shoot, SetDetectionVectors, SetDetectionRayCasts, in this order.
    void onPhysicsStep(float dt) override;
    void onAfterFrame() override { DrawDebug(); }
    void onEnterView() override;
    void onLeaveView() override;

    /// Replaces the debug rays with each probe's vector times `rayCastDistance`, then the steering,
    /// target and random vectors, all from the ship's position. A probe slot of `captureAmount`
    /// without a record logs kDetectionVectorsNull in place of its ray.
    void DrawDebug();

  private:
    void SetDetectionData();
    platform::Vec2 GetRandomPosition() const;
    void SetDetectionVectors();
    void SetDetectionRayCasts();
    void DetectObstacle();
    const std::vector<platform::RayHit>& FilterOutSelfColliders(
        const std::vector<platform::RayHit>& probeHits);
    void ChangeState();
    bool playerHasHitPoints() const;
    void SeekTarget(platform::Vec3 targetPos);
    void MoveRandom();
    platform::Vec2 GetAverageVector() const;
    void Steer();
    void Shoot();
    void showTrails(bool shown);
    platform::Vec2 position2D() const;
    float stepLength() const;

    // ---- the ship's state from step to step ----
    platform::ObjectRef player;                           // the player's ship, taken at start
    platform::Handle<platform::BoxCollider> boxCollider;  // the ship's own box collider, found at start
    bool visibleToCamera = false;  // true while a camera sees the ship; no rule reads it
    State enemyState = State::MoveRandom;
    std::vector<DetectionData> detectionData;           // the probes, `captureAmount` of them after start
    float randomTimeElapsed = 0.0f;                     // seconds since the last wander point
    platform::Handle<platform::Collider> selfCollider;  // the ship's first collider; its hits are ignored
    platform::Vec3 averagedVector{0.0f};                // the steering vector of the last step, z = 0
    platform::Vec2 targetVector{0.0f};    // direction to the current target times `targetWeight`
    platform::Vec2 targetPosition{0.0f};  // the current wander point, in world coordinates
    platform::Vec2 randomVector{0.0f};    // the fixed random bias, drawn once at start
    std::vector<platform::RayHit> hits;   // the filtered hits of the probe being weighed
    std::vector<platform::Handle<platform::Collider>> resultColliders;  // the detection circle's buffer
    std::vector<DebugRay> debugRays_;
    platform::CircleQuery detectionAhead_;  // the next step's detection circle, asked ahead
    std::vector<std::vector<platform::RayHit>> spareHitLists_;  // storage for the probes' first casts
};

}  // namespace game
