#include "enemies/EnemyAI.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "shared/Health.h"
#include "shared/PlayerShip.h"

namespace game {

using platform::Collider;
using platform::RayHit;
using platform::Vec2;
using platform::Vec3;

namespace {
constexpr float kWanderExtent = 90.0f;  // wander points lie in the square of this half-width
// Room each probe's hit list starts with: enough for the ship itself and a few obstacles, so the
// lists rarely grow once the ship is flying.
constexpr std::size_t kHitsReserved = 8;
const Vec3 kWorldUp(0.0f, 1.0f, 0.0f);
const Vec3 kForwardAxis(0.0f, 0.0f, 1.0f);
}  // namespace

void EnemyAI::fields(platform::FieldVisitor& f) {
    f("trails", trails);
    f("speed", speed, {0, 1000})("rotateAmount", rotateAmount, {0, 1000});
    f("totalAngle", totalAngle, {0, 360})("rayCastDistance", rayCastDistance, {0, 1000})(
        "captureAmount", captureAmount, {0, 64});
    f("fleeWeight", fleeWeight, {-1000, 1000})("seekWeight", seekWeight, {-1000, 1000})(
        "targetWeight", targetWeight, {-1000, 1000});
    f("randomVectorWeight", randomVectorWeight, {-1000, 1000});
    f("newRandomTime", newRandomTime, platform::kSeconds)("hitLayerMask", hitLayerMask);
    f("detectionSphereRadius", detectionSphereRadius, {0, 1000})("contactFilter", contactFilter);
    f("maxCollidersInView", maxCollidersInView, {0, 64});
    f("shooters", shooters)("minimumAngleToShoot", minimumAngleToShoot, {0, 180});
}

// ---- start ----

void EnemyAI::onSceneStart() {
    player = PlayerShip::current;
    // A point, not a direction: it is replaced by the first step's seek.
    targetVector = GetRandomPosition();
    boxCollider = object().findComponent<platform::BoxCollider>();
    showTrails(false);
    visibleToCamera = false;
    enemyState = State::MoveRandom;
    selfCollider = object().findComponent<Collider>();
    SetDetectionData();
    resultColliders.assign(static_cast<std::size_t>(std::max(maxCollidersInView, 0)), {});
    randomVector = platform::normalizedOrZero(GetRandomPosition()) * randomVectorWeight;
    randomTimeElapsed = 0.0f;
    hits.reserve(kHitsReserved);
    debugRays_.reserve(detectionData.size() + 3);
}

void EnemyAI::onMadeAhead() {
    const auto probes = static_cast<std::size_t>(std::max(captureAmount, 0));
    detectionData.reserve(probes);
    resultColliders.reserve(static_cast<std::size_t>(std::max(maxCollidersInView, 0)));
    hits.reserve(kHitsReserved);
    debugRays_.reserve(probes + 3);
    detectionAhead_.reserve(maxCollidersInView);
    spareHitLists_.resize(probes);
    for (auto& list : spareHitLists_) list.reserve(kHitsReserved);
}

void EnemyAI::SetDetectionData() {
    detectionData.assign(static_cast<std::size_t>(std::max(captureAmount, 0)), {});
}

Vec2 EnemyAI::GetRandomPosition() const {
    const float x = platform::Random::range(-kWanderExtent, kWanderExtent);
    const float y = platform::Random::range(-kWanderExtent, kWanderExtent);
    return {x, y};
}

// ---- physics step ----

void EnemyAI::onPhysicsStep(float) {
    Steer();
    Shoot();
    SetDetectionVectors();
    SetDetectionRayCasts();
}

void EnemyAI::Steer() {
    DetectObstacle();
    ChangeState();
    if (enemyState == State::FollowPlayer)
        SeekTarget(player->position());
    else
        MoveRandom();
    averagedVector = Vec3(GetAverageVector(), 0.0f);

    platform::SceneObject& ship = object();
    const platform::Quat facing = platform::fromToRotation(kWorldUp, averagedVector);
    ship.setRotation(
        platform::slerp(ship.rotation(), facing, platform::clamp01(stepLength() * rotateAmount)));
    ship.setPosition(ship.position() + ship.up() * speed * stepLength());
}

void EnemyAI::DetectObstacle() {
    for (DetectionData& probe : detectionData) {
        // A probe that has never been cast leaves `hits` as it stands: empty in the first step.
        if (probe.rayCastHit) FilterOutSelfColliders(*probe.rayCastHit);
        const bool blocked = !hits.empty();
        probe.weight = blocked ? fleeWeight : seekWeight;
        probe.debugDrawColor = blocked ? kProbeBlockedColor : kProbeClearColor;
    }
}

// Fills `hits` in place, so that weighing the probes allocates nothing once the buffer has grown.
const std::vector<RayHit>& EnemyAI::FilterOutSelfColliders(const std::vector<RayHit>& probeHits) {
    hits.clear();
    const Collider* self = selfCollider.get();
    for (const RayHit& hit : probeHits)
        if (!self || hit.collider.get() != self) hits.push_back(hit);
    return hits;
}

void EnemyAI::ChangeState() {
    // Asked at the end of the last step for where the ship stands now (see SetDetectionRayCasts).
    const int found = scene().system<platform::PhysicsWorld>().findInCircle(
        detectionAhead_, position2D(), detectionSphereRadius, contactFilter, resultColliders);
    if (found >= 1 && playerHasHitPoints()) {
        // Only the ship's own collider counts; a collider on one of its children does not.
        for (int i = 0; i < found; ++i) {
            const Collider* collider = resultColliders[static_cast<std::size_t>(i)].get();
            if (collider && &collider->object() == player.get()) {
                enemyState = State::FollowPlayer;
                return;
            }
        }
    }
    enemyState = State::MoveRandom;
}

// A level without a ship (or one whose ship is gone) has no one to pursue.
bool EnemyAI::playerHasHitPoints() const {
    const platform::SceneObject* ship = player.get();
    const Health* health = ship ? ship->findComponent<Health>() : nullptr;
    return health && health->GetHP() >= 1;
}

void EnemyAI::SeekTarget(Vec3 targetPos) {
    const Vec3 direction = platform::normalizedOrZero(targetPos - object().position());
    targetVector = Vec2(direction.x, direction.y) * targetWeight;
}

void EnemyAI::MoveRandom() {
    randomTimeElapsed += stepLength();
    if (randomTimeElapsed > newRandomTime) {
        // The new point is sought from the next step on; this step keeps the old target vector.
        targetPosition = GetRandomPosition();
        randomTimeElapsed = 0.0f;
    } else {
        SeekTarget(Vec3(targetPosition, 0.0f));
    }
}

Vec2 EnemyAI::GetAverageVector() const {
    Vec2 sum = targetVector + randomVector;
    for (const DetectionData& probe : detectionData) sum += probe.detectionVector;
    return sum / static_cast<float>(detectionData.size() + 1);
}

void EnemyAI::Shoot() {
    if (shooters.empty()) return;
    const Vec3 up = object().up();
    const bool aligned =
        enemyState == State::FollowPlayer &&
        platform::angleBetween(Vec2(up.x, up.y), targetVector) < static_cast<float>(minimumAngleToShoot);
    for (const auto& gun : shooters) {
        if (game::Shoot* shooter = gun.get()) {
            if (aligned)
                shooter->FireDown();
            else
                shooter->FireUp();
        }
    }
}

void EnemyAI::SetDetectionVectors() {
    const std::size_t n = detectionData.size();
    const platform::SceneObject& ship = object();
    const Vec3 up = ship.up();
    const Vec3 forward = ship.rotation() * kForwardAxis;
    for (std::size_t i = 0; i < n; ++i) {
        DetectionData& probe = detectionData[i];
        // A lone probe sits at the fan's first edge, not straight ahead.
        const float t = i == 0 ? 0.0f : platform::clamp01(static_cast<float>(i) / static_cast<float>(n - 1));
        const float angle = t * totalAngle - totalAngle * 0.5f;
        const Vec3 vector = platform::angleAxis(angle, forward) * (up * probe.weight);
        probe.detectionVector = Vec2(vector.x, vector.y);
    }
}

// The rays are answered with every ship's in one batch before the world steps, and read in the
// next step; the next step's detection circle is asked now, from where the ship will stand.
void EnemyAI::SetDetectionRayCasts() {
    platform::PhysicsWorld& physics = scene().system<platform::PhysicsWorld>();
    const Vec2 origin = position2D();
    for (std::size_t i = 0; i < detectionData.size(); ++i) {
        DetectionData& probe = detectionData[i];
        if (!probe.rayCastHit) {
            if (i < spareHitLists_.size())
                probe.rayCastHit.emplace(std::move(spareHitLists_[i]));
            else
                probe.rayCastHit.emplace();
            probe.rayCastHit->reserve(kHitsReserved);
        }
        physics.castRayInBatch(origin, probe.detectionVector, probe.weight * rayCastDistance, hitLayerMask,
                               *probe.rayCastHit);
    }
    physics.askAhead(detectionAhead_, origin, detectionSphereRadius, contactFilter,
                     static_cast<int>(resultColliders.size()));
}

// ---- visibility ----

void EnemyAI::onEnterView() {
    visibleToCamera = true;
    if (boxCollider) boxCollider->setEnabled(true);
    showTrails(true);
}

void EnemyAI::onLeaveView() {
    visibleToCamera = false;
    if (boxCollider) boxCollider->setEnabled(false);
    showTrails(false);
}

void EnemyAI::showTrails(bool shown) {
    if (platform::SceneObject* effects = trails.get()) effects->setSwitchedOn(shown);
}

// ---- debug rays ----

void EnemyAI::DrawDebug() {
    debugRays_.clear();
    const Vec2 origin = position2D();
    const std::size_t slots =
        std::max(detectionData.size(), static_cast<std::size_t>(std::max(captureAmount, 0)));
    for (std::size_t i = 0; i < slots; ++i) {
        if (i >= detectionData.size()) {
            platform::Log::info(kDetectionVectorsNull);
            continue;
        }
        const DetectionData& probe = detectionData[i];
        debugRays_.push_back({origin, probe.detectionVector * rayCastDistance, probe.debugDrawColor});
    }
    debugRays_.push_back({origin, Vec2(averagedVector.x, averagedVector.y), kAveragedVectorColor});
    debugRays_.push_back({origin, targetVector, kTargetVectorColor});
    debugRays_.push_back({origin, randomVector, kRandomVectorColor});
}

// ---- helpers ----

Vec2 EnemyAI::position2D() const {
    const Vec3 p = object().position();
    return {p.x, p.y};
}

float EnemyAI::stepLength() const {
    return scene().system<platform::PhysicsWorld>().stepLength();
}

}  // namespace game
