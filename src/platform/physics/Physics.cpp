#include "platform/physics/Physics.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/ComponentTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/WorkerPool.h"
#include "platform/physics/CircleOverlap.h"
#include "platform/physics/Collider.h"
#include "platform/physics/QueryGrid.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kPoseEpsilon = 1e-5f;
constexpr float kMinHalfExtent = 0.0005f;  // Box2D needs a box with some area
// Box2D aborts on a mass or inertia that overflows and on positions that are not finite. Scene
// files keep each object's numbers within ranges, but scales multiply down a tree: whatever they
// come to, the shapes and places handed to Box2D stay within these.
constexpr float kMaxHalfExtent = 1e5f;
constexpr float kMaxCoordinate = 1e6f;
constexpr float kMaxRayLength = 1e6f;

b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 toVec(const b2Vec2& v) {
    return {v.x, v.y};
}

struct Pose {
    Vec2 position{0.0f};
    float angle = 0.0f;  // radians, counter-clockwise from the unrotated up axis
};

float angleOf(Quat rotation) {
    Vec3 up = upOf(rotation);
    return std::atan2(-up.x, up.y);
}

/// `v` within lo..hi; `otherwise` for NaN.
float within(float v, float lo, float hi, float otherwise) {
    return std::isnan(v) ? otherwise : std::clamp(v, lo, hi);
}

Vec2 boundedPoint(Vec2 p) {
    return {within(p.x, -kMaxCoordinate, kMaxCoordinate, 0.0f),
            within(p.y, -kMaxCoordinate, kMaxCoordinate, 0.0f)};
}

Pose poseOf(const SceneObject& object) {
    const float angle = angleOf(object.rotation());
    return {boundedPoint(Vec2(object.position())), std::isfinite(angle) ? angle : 0.0f};
}

bool samePose(const Pose& pose, Vec2 position, float angle) {
    return std::abs(pose.position.x - position.x) <= kPoseEpsilon &&
           std::abs(pose.position.y - position.y) <= kPoseEpsilon &&
           std::abs(pose.angle - angle) <= kPoseEpsilon;
}

Vec2 rotated(Vec2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

Collider* colliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
}

// Exact overlap of two placed shapes. Box2D gives polygons a thin skin for its solver; queries and
// triggers test the shapes as authored, without it.
bool shapesOverlap(const b2Shape& a, const b2Transform& xfA, const b2Shape& b, const b2Transform& xfB) {
    b2DistanceInput input;
    input.proxyA.Set(&a, 0);
    input.proxyB.Set(&b, 0);
    if (a.GetType() == b2Shape::e_polygon) input.proxyA.m_radius = 0.0f;
    if (b.GetType() == b2Shape::e_polygon) input.proxyB.m_radius = 0.0f;
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return output.distance < 10.0f * b2_epsilon;
}

// The same test for a circle against a placed shape (CircleOverlap.h), as the query grid makes it.
bool circleOverlaps(b2Vec2 centre, float radius, const b2Fixture& fixture) {
    const b2Transform& xf = fixture.GetBody()->GetTransform();
    const b2Shape* shape = fixture.GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
        const auto& circle = *static_cast<const b2CircleShape*>(shape);
        return circleMeetsCircle(b2Mul(xf, circle.m_p), circle.m_radius, centre, radius);
    }
    const auto& polygon = *static_cast<const b2PolygonShape*>(shape);
    return circleMeetsPolygon({polygon.m_vertices, polygon.m_normals, polygon.m_count}, xf, centre, radius);
}

bool boxesOverlap(const b2AABB& a, const b2AABB& b) {
    return b2TestOverlap(a, b);
}

b2Vec2 shapeCentre(const b2Fixture& fixture) {
    const b2Shape* shape = fixture.GetShape();
    b2Vec2 local = shape->GetType() == b2Shape::e_circle
                       ? static_cast<const b2CircleShape*>(shape)->m_p
                       : static_cast<const b2PolygonShape*>(shape)->m_centroid;
    return b2Mul(fixture.GetBody()->GetTransform(), local);
}

// Box2D callbacks as small function objects, so queries need no allocation.
template <class F>
struct QueryCallback final : b2QueryCallback {
    explicit QueryCallback(F f) : f_(f) {}
    bool ReportFixture(b2Fixture* fixture) override { return f_(fixture); }
    F f_;
};

template <class F>
struct RayCallback final : b2RayCastCallback {
    explicit RayCallback(F f) : f_(f) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        return f_(fixture, point, normal, fraction);
    }
    F f_;
};

template <class F>
void queryBox(const b2World& world, b2Vec2 lower, b2Vec2 upper, F f) {
    QueryCallback<F> callback(f);
    b2AABB box;
    box.lowerBound = lower;
    box.upperBound = upper;
    world.QueryAABB(&callback, box);
}

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

// The segment a ray covers. A negative distance casts backwards along the direction, so that a
// probe turned back by a negative weight (direction and distance both scaled by it) looks forward
// again.
struct RaySegment {
    Vec2 unit{0.0f};  // along the ray; zero for no direction
    float span = 0;   // its length
    b2Vec2 start, end;
    bool casts() const { return span > 0.0f && unit != Vec2(0.0f); }
};

RaySegment raySegment(Vec2 origin, Vec2 direction, float distance) {
    const float length = glm::length(direction);
    const float reach = std::isfinite(distance) ? std::clamp(distance, -kMaxRayLength, kMaxRayLength)
                        : std::isnan(distance)  ? 0.0f
                                                : std::copysign(kMaxRayLength, distance);
    RaySegment ray;
    ray.unit = length > 1e-12f ? direction / length * (reach < 0.0f ? -1.0f : 1.0f) : Vec2(0.0f);
    ray.span = std::abs(reach);
    ray.start = toB2(origin);
    ray.end = toB2(origin + ray.unit * ray.span);
    return ray;
}

// Where along the ray a hit at `fraction` lies, worked out here for every path alike.
b2Vec2 pointAt(const RaySegment& ray, float fraction) {
    return (1.0f - fraction) * ray.start + fraction * ray.end;
}

constexpr float kFanBoxArea = 900.0f;  // fans whose rays fit a box this size gather what is near once

}  // namespace

struct PhysicsWorld::Impl {
    b2World world{b2Vec2(0.0f, 0.0f)};
    std::unique_ptr<WorkerPool> workers;  // started with the first batch that is worth sharing out
    std::unique_ptr<QueryGrid> grid = std::make_unique<QueryGrid>();  // none: the queries walk the tree
    bool gridStale = true;         // colliders came or changed outside a step: build it all again
    bool gridMoved = false;        // transforms were brought in outside a step
    std::uint64_t gridLayers = 0;  // the layer changes it has read
    std::vector<QueryGrid::Source> stillSources, movingSources;
    std::vector<std::uint32_t> near;  // a contact search's candidates
};

// What one query thread works in.
struct alignas(64) PhysicsWorld::Scratch {  // a cache line of its own: threads write it side by side
    Scratch();
    std::vector<std::pair<float, Collider*>> overlaps;  // circle candidates before sorting
    std::vector<Collider*> inside;                      // colliders the current ray origin is in
    std::vector<b2Fixture*> near;                       // everything round a fan of rays, when gathered
    bool rayAmongNear = false;                          // cast the next rays among `near` only
    b2Vec2 insideOf{0.0f, 0.0f};
    bool insideKnown = false;
    QueryGrid::Scratch grid;
};

namespace {
constexpr int kDefaultQueryThreads = 8;
constexpr std::size_t kQueriesWorthSharing = 32;  // smaller batches run on the calling thread
// The grid answers a fan or a circle in a microsecond or two: waking the query threads pays only
// for a few hundred of them.
constexpr int kGridJobsWorthSharing = 400;
}  // namespace

CircleQuery::~CircleQuery() {
    if (world_) world_->forget(*this);
}

// ---- query filter ----

void QueryFilter::fields(FieldVisitor& f) {
    f("layerMask", layerMask)("includeTriggers", includeTriggers);
}

bool QueryFilter::accepts(const Collider& collider) const {
    if (!includeTriggers && collider.isTrigger) return false;
    return layerMask.contains(collider.object().layer());
}

// ---- world ----

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene),
      impl_(std::make_unique<Impl>()),
      queryThreads_(WorkerPool::available(kDefaultQueryThreads)) {
    scratch_.resize(static_cast<std::size_t>(std::max(queryThreads_, 1)));
    // Room for a level's colliders, contacts and queries from the start, so that the steps of
    // play do not grow the lists when a wave brings a new crowd.
    impl_->near.reserve(64);
    impl_->movingSources.reserve(512);
    colliders_.reserve(2048);
    bodies_.reserve(512);
    pairs_.reserve(256);
    nowPairs_.reserve(256);
    movers_.reserve(512);
    pending_.reserve(256);
    rays_.reserve(1024);
    fanStarts_.reserve(256);
    circles_.reserve(256);
    leftInUpdates_.reserve(64);
}

PhysicsWorld::Scratch::Scratch() {
    // Room for a busy field from the start, so that the steps rarely grow them.
    overlaps.reserve(128);
    inside.reserve(8);
    near.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
    for (CircleQuery* query : circles_)
        if (query) query->world_ = nullptr;
    // The scene removes every collider and body before it lets go of the world; anything left
    // must not keep pointers into a world that is gone.
    for (Collider* c : colliders_) {
        c->fixture_ = nullptr;
        c->ownBody_ = nullptr;
        c->attached_ = nullptr;
        c->slot_ = -1;
    }
    for (Rigidbody* rb : bodies_) rb->body_ = nullptr;
}

float PhysicsWorld::stepLength() const {
    return scene_.engine().time().stepSeconds;
}

Vec2 PhysicsWorld::gravity() const {
    return toVec(impl_->world.GetGravity());
}

void PhysicsWorld::setGravity(Vec2 gravity) {
    impl_->world.SetGravity(toB2(gravity));
}

void PhysicsWorld::setQueryThreads(int threads) {
    answerRays();
    queryThreads_ = std::max(threads, 0);
    if (impl_->workers && impl_->workers->threads() != queryThreads_) impl_->workers.reset();
    scratch_.resize(static_cast<std::size_t>(std::max(queryThreads_, 1)));
}

PhysicsWorld::Scratch& PhysicsWorld::mainScratch() {
    return scratch_.front();
}

void PhysicsWorld::beginUpdates() {
    syncIfDirty();
    ++stepsBegun_;
    leftInUpdates_.clear();
    answerCircles();
    inUpdates_ = true;
}

void PhysicsWorld::step(float dt) {
    answerRays();
    inUpdates_ = false;
    syncTransforms();
    impl_->world.Step(dt, kVelocityIterations, kPositionIterations);
    if (stepCount_ == 0) makeBox2dRoom();
    for (Rigidbody* rb : bodies_) writeBack(*rb);
    refreshGrid(true);
    findBeginningContacts();
    ++stepCount_;
}

// Box2D takes its bodies' and fixtures' memory from pools that it grows a block at a time. Bodies
// made and ended after the first step, with everything the scene made at its start in the world,
// leave that much room in them for what play adds (a collider given a body of its own when it
// first moves). They are switched off, so the broad phase never sees them and the proxies it hands
// out, which the game's physics follow, stay as they were.
void PhysicsWorld::makeBox2dRoom() {
    constexpr int kRoom = 128;
    b2BodyDef def;
    def.enabled = false;
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    std::array<b2Body*, kRoom> made{};
    for (b2Body*& body : made) {
        body = impl_->world.CreateBody(&def);
        body->CreateFixture(&box, 1.0f);
        body->CreateFixture(&circle, 1.0f);
    }
    for (b2Body* body : made) impl_->world.DestroyBody(body);
}

void PhysicsWorld::syncTransforms() {
    for (Rigidbody* rb : bodies_) syncBody(*rb);
    movers_.clear();
    const std::size_t n = colliders_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Colliders and their objects lie all over the heap: ask for the next ones early.
        if (i + 8 < n) __builtin_prefetch(colliders_[i + 8]);
        if (i + 4 < n) __builtin_prefetch(&colliders_[i + 4]->object().localPosition);
        Collider* c = colliders_[i];
        c->joinsAtStep_ = false;
        if (!glanceUnchanged(*c)) syncCollider(*c);
        if (!standsStill(*c)) movers_.push_back(c);
    }
    dirty_ = false;
    bodiesChanged_ = false;
    impl_->gridMoved = true;
}

// Outside a step's updates a query first brings in the colliders switched on since the last
// sync, where their objects stand now; the rest stay where the last step left them.
void PhysicsWorld::syncIfDirty() {
    if (!dirty_ || inUpdates_) return;
    for (Collider* c : colliders_)
        if (!c->fixture_) {
            c->joinsAtStep_ = false;
            syncCollider(*c);
            impl_->gridStale = true;
        }
    dirty_ = false;
}

// ---- registration ----

void PhysicsWorld::addCollider(Collider& collider) {
    if (collider.slot_ >= 0) return;
    if (collider.id_ == 0) collider.id_ = nextColliderId_++;
    collider.slot_ = static_cast<int>(colliders_.size());
    collider.joinsAtStep_ = inUpdates_;
    colliders_.push_back(&collider);
    dirty_ = true;
}

void PhysicsWorld::removeCollider(Collider& collider) {
    if (collider.slot_ < 0) return;
    if (collider.fixture_ && inUpdates_) {
        answerRays();  // the rays asked before it left still see it
        leftInUpdates_.push_back(&collider);
    }
    dropFixture(collider);
    forgetPairsOf(collider);
    Collider* last = colliders_.back();
    colliders_[collider.slot_] = last;
    last->slot_ = collider.slot_;
    colliders_.pop_back();
    collider.slot_ = -1;
}

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (rb.body_) return;
    Pose pose = poseOf(rb.object());
    b2BodyDef def;
    def.type = rb.bodyType == BodyType::Dynamic ? b2_dynamicBody : b2_kinematicBody;
    def.position = toB2(pose.position);
    def.angle = pose.angle;
    def.linearVelocity = toB2(rb.velocity_);
    def.angularVelocity = glm::radians(rb.angularVelocity_);
    rb.body_ = impl_->world.CreateBody(&def);  // it may sleep: setting a velocity wakes it
    rb.syncedPosition_ = pose.position;
    rb.syncedAngle_ = pose.angle;
    rb.appliedMass_ = -1.0f;
    bodies_.push_back(&rb);
    dirty_ = true;  // colliders below it move onto it
    bodiesChanged_ = true;
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    if (!rb.body_) return;
    if (inUpdates_) {
        answerRays();
        for (Collider* c : colliders_)
            if (c->attached_ == &rb && c->fixture_) leftInUpdates_.push_back(c);
    }
    for (Collider* c : colliders_)
        if (c->attached_ == &rb) dropFixture(*c);
    rb.velocity_ = toVec(rb.body_->GetLinearVelocity());
    rb.angularVelocity_ = glm::degrees(rb.body_->GetAngularVelocity());
    impl_->world.DestroyBody(rb.body_);
    rb.body_ = nullptr;
    std::erase(bodies_, &rb);
    dirty_ = true;
    bodiesChanged_ = true;  // its colliders, if still on, follow their own objects now
}

// A collider or a rigid body is in the world while it is switched on. The world owns that rule, so
// the components know nothing of the world: their switch hooks live here, with the world.

void Collider::onSwitchOn() {
    scene().system<PhysicsWorld>().addCollider(*this);
}

void Collider::onSwitchOff() {
    scene().system<PhysicsWorld>().removeCollider(*this);
}

void Rigidbody::onSwitchOn() {
    scene().system<PhysicsWorld>().addBody(*this);
}

void Rigidbody::onSwitchOff() {
    scene().system<PhysicsWorld>().removeBody(*this);
}

// ---- bringing the world to the scene ----

void PhysicsWorld::syncBody(Rigidbody& rb) {
    b2Body& body = *rb.body_;
    const b2BodyType type = rb.bodyType == BodyType::Dynamic ? b2_dynamicBody : b2_kinematicBody;
    if (body.GetType() != type) {
        body.SetType(type);
        rb.appliedMass_ = -1.0f;
    }
    body.SetGravityScale(rb.gravityScale);
    body.SetLinearDamping(rb.drag);
    body.SetAngularDamping(rb.angularDrag);
    if (body.IsFixedRotation() != rb.fixedRotation) body.SetFixedRotation(rb.fixedRotation);
    if (rb.appliedMass_ != rb.mass) applyMass(rb);

    // The game placed the object since the last step: the body jumps there, keeping its velocity.
    Pose pose = poseOf(rb.object());
    if (!samePose(pose, rb.syncedPosition_, rb.syncedAngle_)) {
        body.SetTransform(toB2(pose.position), pose.angle);
        body.SetAwake(true);
        rb.syncedPosition_ = pose.position;
        rb.syncedAngle_ = pose.angle;
    }
}

void PhysicsWorld::applyMass(Rigidbody& rb) {
    rb.appliedMass_ = rb.mass;
    b2Body& body = *rb.body_;
    if (body.GetType() != b2_dynamicBody || rb.mass <= 0.0f) return;
    body.ResetMassData();
    b2MassData data;
    body.GetMassData(&data);
    if (data.mass > 0.0f) data.I *= rb.mass / data.mass;
    data.mass = rb.mass;
    body.SetMassData(&data);
}

Rigidbody* PhysicsWorld::rigidbodyFor(const Collider& collider) const {
    for (const SceneObject* o = &collider.object(); o; o = o->parent())
        for (Rigidbody* rb : bodies_)
            if (&rb->object() == o) return rb;
    return nullptr;
}

// Most colliders are blocks on top-level objects that have not moved: a glance at what the last
// sync read tells.
bool PhysicsWorld::glanceUnchanged(const Collider& c) const {
    const SceneObject& object = c.object();
    if (!c.fixture_ || c.attached_ || object.parent() || bodiesChanged_) return false;
    const Collider::Seen& seen = c.seen_;
    return seen.position == object.localPosition && seen.rotation == object.localRotation &&
           seen.scale == object.localScale && seen.offset == c.offset && seen.trigger == c.isTrigger &&
           seen.size == c.shapeSize();
}

void PhysicsWorld::syncCollider(Collider& c) {
    if (c.joinsAtStep_) return;
    const SceneObject& object = c.object();
    const bool glance = !object.parent() && !c.attached_ && !bodiesChanged_;
    const Collider::Seen seen{object.localPosition, object.localScale, object.localRotation, c.offset,
                              c.shapeSize(),        c.isTrigger};
    Rigidbody* owner = rigidbodyFor(c);
    Pose pose = poseOf(object);
    Vec3 scale3 = object.worldScale();
    Vec2 scale(std::abs(scale3.x), std::abs(scale3.y));

    // The shape in the frame of the body that carries it.
    Vec2 relative(0.0f);
    float relativeAngle = 0.0f;
    if (owner) {
        Pose bodyPose = poseOf(owner->object());
        relative = rotated(pose.position - bodyPose.position, -bodyPose.angle);
        relativeAngle = pose.angle - bodyPose.angle;
    }
    Vec2 centre = boundedPoint(relative + rotated(c.offset * scale, relativeAngle));
    Collider::ShapeKey key;
    if (c.shape_ == Collider::Shape::Box) {
        const Vec2 size = static_cast<const BoxCollider&>(c).size;
        key.a = within(std::abs(size.x) * scale.x * 0.5f, kMinHalfExtent, kMaxHalfExtent, kMinHalfExtent);
        key.b = within(std::abs(size.y) * scale.y * 0.5f, kMinHalfExtent, kMaxHalfExtent, kMinHalfExtent);
    } else {
        key.a = within(std::abs(static_cast<const CircleCollider&>(c).radius) * std::max(scale.x, scale.y),
                       0.0f, kMaxHalfExtent, 0.0f);
    }
    key.x = centre.x;
    key.y = centre.y;
    key.angle = relativeAngle;

    if (!c.fixture_ || owner != c.attached_ || !(key == c.key_)) {
        c.key_ = key;
        rebuildFixture(c, owner);
    }
    if (c.fixture_->IsSensor() != c.isTrigger) {
        c.fixture_->SetSensor(c.isTrigger);
        c.builtAfterStep_ = stepCount_;  // its contacts are looked for afresh
    }
    if (!owner && c.ownBody_->IsEnabled() != (!impl_->grid || !c.isTrigger))
        c.ownBody_->SetEnabled(!impl_->grid || !c.isTrigger);
    if (!owner && !samePose(pose, c.syncedPosition_, c.syncedAngle_)) {
        // It moves: from now on it is carried by a body that can.
        if (c.ownBody_->GetType() == b2_staticBody) c.ownBody_->SetType(b2_kinematicBody);
        c.ownBody_->SetTransform(toB2(pose.position), pose.angle);
        // A solid one must be awake to push what it is placed into. A trigger pushes nothing and
        // its contacts are the engine's own, so it may sleep and keep out of Box2D's solver.
        if (!c.isTrigger) c.ownBody_->SetAwake(true);
        c.syncedPosition_ = pose.position;
        c.syncedAngle_ = pose.angle;
    }
    if (glance && !owner) c.seen_ = seen;
    c.still_ = !owner && c.ownBody_->GetType() == b2_staticBody;
}

void PhysicsWorld::rebuildFixture(Collider& c, Rigidbody* owner) {
    if (c.fixture_) {
        Rigidbody* previous = c.attached_;
        c.fixture_->GetBody()->DestroyFixture(c.fixture_);
        c.fixture_ = nullptr;
        if (previous) applyMass(*previous);
    }
    if (owner && c.ownBody_) {
        impl_->world.DestroyBody(c.ownBody_);
        c.ownBody_ = nullptr;
    }
    if (!owner && !c.ownBody_) {
        // A body of its own, placed by the transform: static until it first moves, then
        // kinematic, so it pushes and is never pushed.
        Pose pose = poseOf(c.object());
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = toB2(pose.position);
        def.angle = pose.angle;
        def.enabled = !impl_->grid || !c.isTrigger;  // the grid finds a trigger's contacts and queries
        c.ownBody_ = impl_->world.CreateBody(&def);
        c.syncedPosition_ = pose.position;
        c.syncedAngle_ = pose.angle;
    }
    b2Body* body = owner ? owner->body_ : c.ownBody_;

    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    if (c.shape_ == Collider::Shape::Box) {
        box.SetAsBox(c.key_.a, c.key_.b, b2Vec2(c.key_.x, c.key_.y), c.key_.angle);
        def.shape = &box;
    } else {
        circle.m_radius = c.key_.a;
        circle.m_p = b2Vec2(c.key_.x, c.key_.y);
        def.shape = &circle;
    }
    def.density = 1.0f;
    def.friction = 0.2f;
    def.isSensor = c.isTrigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixture_ = body->CreateFixture(&def);
    c.builtAfterStep_ = stepCount_;
    c.attached_ = owner;
    if (owner) applyMass(*owner);
}

void PhysicsWorld::dropFixture(Collider& c) {
    if (impl_->grid) impl_->grid->forget(c.id_);
    c.still_ = false;
    if (c.fixture_) {
        Rigidbody* previous = c.attached_;
        c.fixture_->GetBody()->DestroyFixture(c.fixture_);
        c.fixture_ = nullptr;
        if (previous && previous->body_) applyMass(*previous);
    }
    if (c.ownBody_) {
        impl_->world.DestroyBody(c.ownBody_);
        c.ownBody_ = nullptr;
    }
    c.attached_ = nullptr;
}

// ---- bringing the scene to the world ----

void PhysicsWorld::writeBack(Rigidbody& rb) {
    const b2Body& body = *rb.body_;
    Vec2 position = toVec(body.GetPosition());
    float angle = body.GetAngle();
    if (samePose({position, angle}, rb.syncedPosition_, rb.syncedAngle_)) return;
    SceneObject& object = rb.object();
    object.setPosition(Vec3(position, object.position().z));
    float turn = angle - rb.syncedAngle_;
    if (std::abs(turn) > kPoseEpsilon)
        object.setRotation(angleAxis(glm::degrees(turn), Vec3(0.0f, 0.0f, 1.0f)) * object.rotation());
    rb.syncedPosition_ = position;
    rb.syncedAngle_ = angle;
}

// ---- trigger contacts ----

// A collider that stands still: on a static body of its own and not built since the last step.
// Two still colliders overlap now exactly as they did then.
bool PhysicsWorld::standsStill(const Collider& c) const {
    return c.fixture_ && c.still_ && c.builtAfterStep_ != stepCount_;
}

void PhysicsWorld::findBeginningContacts() {
    nowPairs_.clear();
    // Room for a crowd, so that a busier step than any before rarely grows the list.
    if (const std::size_t room = pairs_.size() + movers_.size() + 64; nowPairs_.capacity() < room)
        nowPairs_.reserve(2 * room);
    for (const Pair& pair : pairs_)
        if (standsStill(*pair.a) && standsStill(*pair.b)) nowPairs_.push_back(pair);
    // Every other pair has a collider that moved or is new: it looks for them round itself.
    for (std::size_t i = 0; i < movers_.size(); ++i) {
        if (i + 4 < movers_.size()) __builtin_prefetch(movers_[i + 4]);  // they lie all over the heap
        Collider* mover = movers_[i];
        if (!mover->fixture_) continue;
        const b2Fixture* mine = mover->fixture_;
        const SceneObject* myBodyObject = mover->attached_ ? &mover->attached_->object() : &mover->object();
        QueryGrid* grid = impl_->grid.get();
        b2AABB box;
        if (!grid)
            box = mine->GetAABB(0);
        else if (!grid->boxOf(mover->id_, box))  // the grid holds its box (Box2D may hold none)
            continue;
        auto meet = [&](b2Fixture* fixture) {
            if (fixture == mine) return true;
            Collider* other = colliderOf(fixture);
            if (!mover->isTrigger && !other->isTrigger) return true;  // only triggers make contacts
            const SceneObject* otherBodyObject =
                other->attached_ ? &other->attached_->object() : &other->object();
            if (otherBodyObject == myBodyObject) return true;                  // parts of one body never meet
            if (!standsStill(*other) && other->id_ < mover->id_) return true;  // found from its side
            if (!grid && !boxesOverlap(box, fixture->GetAABB(0))) return true;  // the grid's boxes met
            if (shapesOverlap(*mine->GetShape(), mine->GetBody()->GetTransform(), *fixture->GetShape(),
                              fixture->GetBody()->GetTransform())) {
                Collider* first = mover->id_ < other->id_ ? mover : other;
                Collider* second = first == mover ? other : mover;
                nowPairs_.push_back({pairKey(first->id_, second->id_), first, second});
            }
            return true;
        };
        if (grid) {
            grid->overlapping(box, impl_->near);
            for (const std::uint32_t entry : impl_->near) meet(grid->fixtureAt(entry));
        } else {
            queryBox(impl_->world, box.lowerBound, box.upperBound,
                     [&](b2Fixture* fixture) { return meet(fixture); });
        }
    }
    std::sort(nowPairs_.begin(), nowPairs_.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });

    // Pairs overlapping now that were not overlapping at the last step have just begun.
    std::size_t old = 0;
    for (const Pair& pair : nowPairs_) {
        while (old < pairs_.size() && pairs_[old].key < pair.key) ++old;
        if (old < pairs_.size() && pairs_[old].key == pair.key) continue;
        pending_.push_back({Handle<Collider>(pair.a), Handle<Collider>(pair.b)});
    }
    pairs_.swap(nowPairs_);
}

void PhysicsWorld::forgetPairsOf(const Collider& collider) {
    const std::uint64_t id = collider.id_;
    std::erase_if(
        pairs_, [id](const Pair& pair) { return (pair.key >> 32) == id || (pair.key & 0xFFFFFFFFu) == id; });
}

void PhysicsWorld::deliverContacts() {
    if (pending_.empty()) return;
    // A component switched on during this step starts before it hears of any contact.
    scene_.runPendingStarts();
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        PendingContact contact = pending_[i];
        deliverTo(contact.a, contact.b);
        deliverTo(contact.b, contact.a);
    }
    pending_.clear();
}

namespace {
void notifyObject(SceneObject& object, const Handle<Collider>& other) {
    const std::size_t n = object.componentCount();
    for (std::size_t i = 0; i < n; ++i) {
        Component& component = object.component(i);
        if (!component.isEnabledInScene()) continue;
        // Read the other side afresh: an earlier handler may have destroyed it.
        guarded(&component, "onTriggerContact", [&] { component.onTriggerContact(other.get()); });
    }
}
}  // namespace

void PhysicsWorld::deliverTo(const Handle<Collider>& self, const Handle<Collider>& other) {
    Collider* me = self.get();
    if (!me) return;  // removed earlier in this delivery: it makes no more contacts
    SceneObject& object = me->object();
    notifyObject(object, other);
    if (!self.get()) return;
    if (Rigidbody* rb = rigidbodyFor(*me); rb && &rb->object() != &object) notifyObject(rb->object(), other);
}

// ---- queries ----

int PhysicsWorld::castRay(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                          std::vector<RayHit>& hits) {
    syncIfDirty();
    Scratch& scratch = mainScratch();
    if (impl_->grid) {
        refreshGrid(false);
        auto& fan = scratch.grid.rays;
        fan.clear();
        const RaySegment segment = raySegment(origin, direction, distance);
        fan.push_back(
            {segment.start, segment.end, segment.unit, segment.span, segment.casts(), mask.bits, &hits});
        impl_->grid->castFan(fan, false, scratch.grid);
        return static_cast<int>(hits.size());
    }
    scratch.insideKnown = false;
    castRayWith(origin, direction, distance, mask, hits, scratch);
    return static_cast<int>(hits.size());
}

std::vector<RayHit> PhysicsWorld::castRay(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    std::vector<RayHit> hits;
    castRay(origin, direction, distance, mask, hits);
    return hits;
}

// The ray itself: only reads the world, so the query threads run it side by side. Rays asked in a
// row from one origin share the test of which colliders that origin is in.
void PhysicsWorld::castRayWith(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                               std::vector<RayHit>& hits, Scratch& scratch) const {
    hits.clear();
    const RaySegment ray = raySegment(origin, direction, distance);
    const b2World& world = impl_->world;
    const b2Vec2 start = ray.start;

    // Colliders the ray starts in: Box2D's own cast does not report them.
    if (!scratch.insideKnown || !(scratch.insideOf == start)) {
        scratch.inside.clear();
        const b2Vec2 pad(1e-4f, 1e-4f);
        queryBox(world, start - pad, start + pad, [&](b2Fixture* fixture) {
            if (fixture->TestPoint(start)) scratch.inside.push_back(colliderOf(fixture));
            return true;
        });
        scratch.insideOf = start;
        scratch.insideKnown = true;
    }
    for (Collider* c : scratch.inside)
        if (mask.contains(c->object().layer()))
            hits.push_back({Handle<Collider>(c), origin, -ray.unit, 0.0f, 0.0f});
    const std::size_t inside = hits.size();

    auto report = [&](b2Fixture* fixture, const b2Vec2& normal, float fraction) {
        Collider* c = colliderOf(fixture);
        if (!mask.contains(c->object().layer())) return -1.0f;
        for (std::size_t i = 0; i < inside; ++i)
            if (hits[i].collider.get() == c) return 1.0f;
        hits.push_back({Handle<Collider>(c), toVec(pointAt(ray, fraction)), toVec(normal), fraction,
                        fraction * ray.span});
        return 1.0f;  // keep going: every collider along the ray is reported
    };
    if (ray.casts() && scratch.rayAmongNear) {
        // The same exact test Box2D's cast makes, on what was gathered round the fan.
        b2AABB box;
        box.lowerBound = b2Min(ray.start, ray.end);
        box.upperBound = b2Max(ray.start, ray.end);
        b2RayCastInput input{ray.start, ray.end, 1.0f};
        for (b2Fixture* fixture : scratch.near) {
            b2RayCastOutput output;
            if (boxesOverlap(box, fixture->GetAABB(0)) && fixture->RayCast(&output, input, 0))
                report(fixture, output.normal, output.fraction);
        }
    } else if (ray.casts()) {
        RayCallback callback([&](b2Fixture* fixture, const b2Vec2&, const b2Vec2& normal, float fraction) {
            return report(fixture, normal, fraction);
        });
        world.RayCast(&callback, ray.start, ray.end);
    }
    std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider.get()->id_ < b.collider.get()->id_;
    });
}

void PhysicsWorld::castRayInBatch(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                                  std::vector<RayHit>& hits) {
    if (!inUpdates_ || queryThreads_ == 0) {
        castRay(origin, direction, distance, mask, hits);
        return;
    }
    rays_.push_back({origin, direction, distance, mask, &hits});
}

void PhysicsWorld::answerRays() {
    if (rays_.empty()) return;
    refreshGrid(false);
    // One job per run of rays from one origin (an enemy's fan of probes).
    fanStarts_.clear();
    for (std::size_t i = 0; i < rays_.size(); ++i)
        if (i == 0 || !(rays_[i].origin == rays_[i - 1].origin)) fanStarts_.push_back(i);
    fanStarts_.push_back(rays_.size());
    const int fans = static_cast<int>(fanStarts_.size()) - 1;
    auto job = [this](int fan, int worker) {
        Scratch& scratch = scratch_[static_cast<std::size_t>(worker)];
        scratch.insideKnown = false;
        const std::size_t first = fanStarts_[static_cast<std::size_t>(fan)];
        const std::size_t last = fanStarts_[static_cast<std::size_t>(fan) + 1];
        if (impl_->grid) {
            castFanOnGrid(first, last, scratch);
            return;
        }
        // A fan of short rays asks the tree once for what lies round it, not once a ray.
        b2AABB box{toB2(rays_[first].origin), toB2(rays_[first].origin)};
        for (std::size_t i = first; i < last; ++i) {
            const RaySegment ray = raySegment(rays_[i].origin, rays_[i].direction, rays_[i].distance);
            box.lowerBound = b2Min(box.lowerBound, ray.end);
            box.upperBound = b2Max(box.upperBound, ray.end);
        }
        const b2Vec2 size = box.upperBound - box.lowerBound;
        scratch.rayAmongNear = last - first >= 2 && size.x * size.y <= kFanBoxArea;
        if (scratch.rayAmongNear) {
            scratch.near.clear();
            queryBox(impl_->world, box.lowerBound, box.upperBound, [&](b2Fixture* fixture) {
                scratch.near.push_back(fixture);
                return true;
            });
        }
        for (std::size_t i = first; i < last; ++i) {
            const QueuedRay& ray = rays_[i];
            castRayWith(ray.origin, ray.direction, ray.distance, ray.mask, *ray.hits, scratch);
        }
        scratch.rayAmongNear = false;
    };
    runQueries(fans, rays_.size(), job);
    rays_.clear();
}

template <class Job>
void PhysicsWorld::runQueries(int jobs, std::size_t queries, Job& job) {
    // The threads start with the world's first batch, small or not, so that a level's larger
    // waves later find them running (starting them takes the heap).
    if (queryThreads_ > 1 && !impl_->workers) {
        impl_->workers = std::make_unique<WorkerPool>(queryThreads_);
        impl_->workers->startThreads();
    }
    if (queryThreads_ <= 1 || queries < kQueriesWorthSharing ||
        (impl_->grid && jobs < kGridJobsWorthSharing)) {
        for (int i = 0; i < jobs; ++i) job(i, 0);
        return;
    }
    if (!impl_->workers) impl_->workers = std::make_unique<WorkerPool>(queryThreads_);
    impl_->workers->forEach(jobs, job);
}

// The circle's candidates: the tree's boxes first, then each collider's own box, then the exact
// test. `nearest` of them (all when 0) are sorted to the front, nearest centre first.
void PhysicsWorld::collectOverlaps(Vec2 center, float radius, const QueryFilter& filter, Scratch& scratch,
                                   std::size_t nearest) const {
    if (impl_->grid) {
        float reach = -1.0f;  // nothing learnt of this circle before
        impl_->grid->findInCircle(toB2(center), radius, filter.layerMask.bits, filter.includeTriggers,
                                  nearest, reach, scratch.grid);
        scratch.overlaps.clear();
        for (const QueryGrid::Found& found : scratch.grid.found)
            scratch.overlaps.push_back({found.distance, found.collider});
        return;
    }
    const float r = std::max(radius, 0.0f);
    gatherOverlaps(toB2(center), r, r, filter, scratch);
    sortNearest(scratch.overlaps, nearest);
}

// The circle's candidates whose centres lie within `within` of its centre: the tree's boxes first,
// then each collider's own box, then the exact test.
void PhysicsWorld::gatherOverlaps(b2Vec2 at, float radius, float within, const QueryFilter& filter,
                                  Scratch& scratch) const {
    auto& found = scratch.overlaps;
    found.clear();
    const b2AABB reach{at - b2Vec2(within, within), at + b2Vec2(within, within)};
    const float withinSquared = within * within;
    const bool all = within >= radius;
    queryBox(impl_->world, reach.lowerBound, reach.upperBound, [&](b2Fixture* fixture) {
        if (!boxesOverlap(reach, fixture->GetAABB(0))) return true;
        Collider* c = colliderOf(fixture);
        if (!filter.accepts(*c) || !circleOverlaps(at, radius, *fixture)) return true;
        const float distance = b2DistanceSquared(at, shapeCentre(*fixture));
        if (all || distance <= withinSquared) found.push_back({distance, c});
        return true;
    });
}

// The `nearest` closest (all when 0) to the front, nearest centre first.
void PhysicsWorld::sortNearest(std::vector<std::pair<float, Collider*>>& found, std::size_t nearest) {
    auto closer = [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second->id_ < b.second->id_;
    };
    auto end = found.end();
    if (nearest > 0 && nearest < found.size()) {
        end = found.begin() + static_cast<std::ptrdiff_t>(nearest);
        std::nth_element(found.begin(), end, found.end(), closer);
    }
    std::sort(found.begin(), end, closer);
}

int PhysicsWorld::findInCircle(Vec2 center, float radius, const QueryFilter& filter,
                               std::span<Handle<Collider>> results) {
    syncIfDirty();
    if (results.empty()) return 0;
    refreshGrid(false);
    Scratch& scratch = mainScratch();
    collectOverlaps(center, radius, filter, scratch, results.size());
    const std::size_t n = std::min(scratch.overlaps.size(), results.size());
    for (std::size_t i = 0; i < n; ++i)
        if (results[i] != scratch.overlaps[i].second)
            results[i] = Handle<Collider>(scratch.overlaps[i].second);
    return static_cast<int>(n);
}

void PhysicsWorld::askAhead(CircleQuery& query, Vec2 center, float radius, const QueryFilter& filter,
                            int slots) {
    if (queryThreads_ == 0) return;
    query.center_ = center;
    query.radius_ = radius;
    query.filter_ = filter;
    query.found_.resize(static_cast<std::size_t>(std::max(slots, 0)));
    query.answeredInStep_ = 0;
    if (query.world_ == this) return;  // already queued
    if (query.world_) query.world_->forget(query);
    query.world_ = this;
    query.queuedAt_ = static_cast<int>(circles_.size());
    circles_.push_back(&query);
}

void PhysicsWorld::forget(CircleQuery& query) {
    if (query.world_ != this) return;
    circles_[static_cast<std::size_t>(query.queuedAt_)] = nullptr;
    query.world_ = nullptr;
    query.queuedAt_ = -1;
}

void PhysicsWorld::answerCircles() {
    std::erase(circles_, nullptr);
    if (circles_.empty()) return;
    refreshGrid(false);
    auto job = [this](int index, int worker) {
        CircleQuery& query = *circles_[static_cast<std::size_t>(index)];
        // The next queries lie all over the heap: ask for them, and for the next one's slots.
        if (static_cast<std::size_t>(index) + 2 < circles_.size())
            __builtin_prefetch(circles_[static_cast<std::size_t>(index) + 2]);
        if (static_cast<std::size_t>(index) + 1 < circles_.size())
            __builtin_prefetch(circles_[static_cast<std::size_t>(index) + 1]->found_.data(), 1);
        Scratch& scratch = scratch_[static_cast<std::size_t>(worker)];
        if (query.found_.empty()) {
            query.count_ = 0;
        } else if (impl_->grid) {
            impl_->grid->findInCircle(toB2(query.center_), query.radius_, query.filter_.layerMask.bits,
                                      query.filter_.includeTriggers, query.found_.size(), query.reach_,
                                      scratch.grid);
            const auto& found = scratch.grid.found;
            for (std::size_t i = 0; i < found.size(); ++i) query.found_[i] = found[i].collider;
            query.count_ = static_cast<int>(found.size());
        } else {
            // In a crowd the nearest slots fill from the inner half of the circle: a collider
            // whose centre lies farther out is farther than every one found there, so when enough
            // are found there they are the answer. A query that did not fill its slots so tries
            // again only now and then.
            const float r = std::max(query.radius_, 0.0f);
            const b2Vec2 at = toB2(query.center_);
            bool filled = false;
            if (query.innerHalfFills_ || stepsBegun_ % 16 == 0) {
                gatherOverlaps(at, r, 0.5f * r, query.filter_, scratch);
                filled = scratch.overlaps.size() >= query.found_.size();
            }
            query.innerHalfFills_ = filled;
            if (!filled) gatherOverlaps(at, r, r, query.filter_, scratch);
            sortNearest(scratch.overlaps, query.found_.size());
            const std::size_t n = std::min(scratch.overlaps.size(), query.found_.size());
            for (std::size_t i = 0; i < n; ++i) query.found_[i] = scratch.overlaps[i].second;
            query.count_ = static_cast<int>(n);
        }
        query.answeredInStep_ = stepsBegun_;
    };
    runQueries(static_cast<int>(circles_.size()), circles_.size(), job);
    for (CircleQuery* query : circles_) {
        query->world_ = nullptr;
        query->queuedAt_ = -1;
    }
    circles_.clear();
}

int PhysicsWorld::findInCircle(CircleQuery& query, Vec2 center, float radius, const QueryFilter& filter,
                               std::span<Handle<Collider>> results) {
    bool answered = inUpdates_ && query.answeredInStep_ == stepsBegun_ && query.center_ == center &&
                    query.radius_ == radius && query.filter_.layerMask == filter.layerMask &&
                    query.filter_.includeTriggers == filter.includeTriggers &&
                    query.found_.size() == results.size();
    // A collider that left since may have been among the nearest: then only asking again tells.
    for (int i = 0; answered && i < query.count_; ++i)
        answered = std::find(leftInUpdates_.begin(), leftInUpdates_.end(),
                             query.found_[static_cast<std::size_t>(i)]) == leftInUpdates_.end();
    if (!answered) return findInCircle(center, radius, filter, results);
    for (int i = 0; i < query.count_; ++i)
        if (Collider* found = query.found_[static_cast<std::size_t>(i)];
            results[static_cast<std::size_t>(i)] != found)
            results[static_cast<std::size_t>(i)] = Handle<Collider>(found);
    return query.count_;
}

int PhysicsWorld::findAllInCircle(Vec2 center, float radius, std::vector<Handle<Collider>>& results,
                                  LayerMask mask) {
    syncIfDirty();
    refreshGrid(false);
    QueryFilter filter;
    filter.layerMask = mask;
    Scratch& scratch = mainScratch();
    collectOverlaps(center, radius, filter, scratch, 0);
    results.clear();
    for (const auto& [distance, c] : scratch.overlaps) results.emplace_back(c);
    return static_cast<int>(results.size());
}

// ---- the grid ----

bool PhysicsWorld::queryGrid() const {
    return impl_->grid != nullptr;
}

void PhysicsWorld::setQueryGrid(bool on) {
    answerRays();
    if (on == queryGrid()) return;
    impl_->grid = on ? std::make_unique<QueryGrid>() : nullptr;
    impl_->gridStale = true;
    // A trigger placed by its transform is in Box2D's tree only while the tree answers queries.
    for (Collider* c : colliders_)
        if (c->ownBody_ && c->ownBody_->IsEnabled() != (!on || !c->isTrigger))
            c->ownBody_->SetEnabled(!on || !c->isTrigger);
}

// Brings the grid to the world. After a step only the colliders that moved or are new are built
// again, unless the still ones are no longer those it holds (one came to rest, or came and went
// outside the step); then, and when layers changed, it is built all again.
void PhysicsWorld::refreshGrid(bool stepped) {
    QueryGrid* grid = impl_->grid.get();
    if (!grid) return;
    auto source = [](Collider& c) {
        return QueryGrid::Source{&c, c.fixture_, c.id_, 1u << c.object().layer()};
    };
    const std::uint64_t layers = SceneObject::layerChanges();
    const bool layersChanged = layers != impl_->gridLayers;
    if (stepped && !impl_->gridStale && !layersChanged) {
        for (Collider* c : movers_) grid->forgetStill(c->id_);
        // After the step every collider has a fixture, and those that stand still are the rest.
        if (grid->stillCount() == colliders_.size() - movers_.size()) {
            impl_->movingSources.clear();
            for (std::size_t i = 0; i < movers_.size(); ++i) {
                if (i + 4 < movers_.size()) __builtin_prefetch(&movers_[i + 4]->object());
                impl_->movingSources.push_back(source(*movers_[i]));
            }
            grid->buildMoving(impl_->movingSources);
            impl_->gridMoved = false;
            return;
        }
    } else if (!impl_->gridStale && !impl_->gridMoved && !layersChanged) {
        return;
    }
    impl_->stillSources.clear();
    impl_->movingSources.clear();
    for (Collider* c : colliders_)
        if (c->fixture_) (c->still_ ? impl_->stillSources : impl_->movingSources).push_back(source(*c));
    grid->buildStill(impl_->stillSources);
    grid->buildMoving(impl_->movingSources);
    impl_->gridStale = impl_->gridMoved = false;
    impl_->gridLayers = layers;
}

// The rays of one fan (queued from `first` to `last`, all from one origin), cast among what the
// grid holds round them; as the tree's fans, a fan of rays that fit a box of kFanBoxArea tests
// only what meets each ray's box.
void PhysicsWorld::castFanOnGrid(std::size_t first, std::size_t last, Scratch& scratch) const {
    // The next fans' lists lie all over the heap and are written next: ask for them (and for where
    // the fan after next keeps them) while this one is cast.
    const std::size_t n = last - first;
    for (std::size_t i = last; i < std::min(last + n, rays_.size()); ++i) {
        const char* list = reinterpret_cast<const char*>(rays_[i].hits->data());
        __builtin_prefetch(list, 1);
        __builtin_prefetch(list + 64, 1);
    }
    for (std::size_t i = last + n; i < std::min(last + 2 * n, rays_.size()); ++i)
        __builtin_prefetch(rays_[i].hits);
    auto& fan = scratch.grid.rays;
    fan.clear();
    b2AABB box{toB2(rays_[first].origin), toB2(rays_[first].origin)};
    for (std::size_t i = first; i < last; ++i) {
        const QueuedRay& ray = rays_[i];
        const RaySegment segment = raySegment(ray.origin, ray.direction, ray.distance);
        box.lowerBound = b2Min(box.lowerBound, segment.end);
        box.upperBound = b2Max(box.upperBound, segment.end);
        fan.push_back({segment.start, segment.end, segment.unit, segment.span, segment.casts(), ray.mask.bits,
                       ray.hits});
    }
    const b2Vec2 size = box.upperBound - box.lowerBound;
    impl_->grid->castFan(fan, last - first >= 2 && size.x * size.y <= kFanBoxArea, scratch.grid);
}

// ---- registration of the component types ----

void registerPhysicsComponents(ComponentTypes& types) {
    types.add<Rigidbody>();
    types.add<BoxCollider>();
    types.add<CircleCollider>();
}

}  // namespace platform
