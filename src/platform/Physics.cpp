/*
 * Keeps a Box2D world in line with the scene's rigidbodies and colliders. A step pushes object
 * poses and settings into the world, simulates, writes moved bodies back to their objects and
 * queues trigger pairs that began to overlap; deliverContacts then tells the components. A
 * collider hangs on the nearest registered rigidbody at or above its object, or gets a kinematic
 * body of its own. Adding a collider only lists it: its fixture is built at the next sync, which
 * queries run first if the world is marked dirty.
 */
#include "platform/Physics.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/Collider.h"
#include "platform/ComponentTypes.h"
#include "platform/Engine.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"

namespace platform {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Applies to each axis and to the angle in radians. Without this slack, rounding on the way
// through a quaternion could pass for a move made by the game.
constexpr float kPoseEpsilon = 1e-5f;
constexpr float kMinHalfExtent = 0.0005f;  // Box2D needs a box with some area
// Stands in for an infinite ray, whose end point could not be computed.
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
    // An object turned 90 degrees counter-clockwise has its up axis at (-1, 0), and atan2(1, 0)
    // gives pi/2. The result stays within -pi to pi, unlike a Box2D body's angle, which keeps
    // counting up.
    return std::atan2(-up.x, up.y);
}

Pose poseOf(const SceneObject& object) {
    return {Vec2(object.position()), angleOf(object.rotation())};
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
    // Circles need their radius counted, since Box2D treats them as a point with a radius.
    input.useRadii = true;
    b2SimplexCache cache;
    // An empty cache makes b2Distance start afresh instead of reading uninitialised indices.
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    // Overlapping shapes have distance 0; the small tolerance lets shapes that just touch count as
    // well.
    return output.distance < 10.0f * b2_epsilon;
}

b2Vec2 shapeCentre(const b2Fixture& fixture) {
    const b2Shape* shape = fixture.GetShape();
    // rebuildFixture makes only circles and boxes, so whatever is not a circle is a polygon.
    b2Vec2 local = shape->GetType() == b2Shape::e_circle
                       ? static_cast<const b2CircleShape*>(shape)->m_p
                       : static_cast<const b2PolygonShape*>(shape)->m_centroid;
    return b2Mul(fixture.GetBody()->GetTransform(), local);
}

// Box2D callbacks as small function objects, so queries need no allocation.
template <class F>
struct QueryCallback final : b2QueryCallback {
    explicit QueryCallback(F f) : f_(f) {}
    // False would end the query early; the functions passed in below return true on every path, so
    // each candidate is visited.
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
void queryBox(b2World& world, b2Vec2 lower, b2Vec2 upper, F f) {
    QueryCallback<F> callback(f);
    b2AABB box;
    box.lowerBound = lower;
    box.upperBound = upper;
    world.QueryAABB(&callback, box);
}

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    // Ordering the ids gives one key per pair: 7 and 3 make the same key as 3 and 7, with 3 in the
    // upper half.
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace

struct PhysicsWorld::Impl {
    b2World world{b2Vec2(0.0f, 0.0f)};
};

// ---- query filter ----

void QueryFilter::fields(FieldVisitor& f) {
    f("layerMask", layerMask)("includeTriggers", includeTriggers);
}

bool QueryFilter::accepts(const Collider& collider) const {
    if (!includeTriggers && collider.isTrigger) return false;
    return layerMask.contains(collider.object().layer());
}

// ---- world ----

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // The scene removes every collider and body before it lets go of the world; anything left
    // must not keep pointers into a world that is gone.
    for (Collider* c : colliders_) {
        // The fixtures and bodies themselves go with the Box2D world, so the pointers are only
        // cleared here.
        c->fixture_ = nullptr;
        c->ownBody_ = nullptr;
        c->attached_ = nullptr;
        c->slot_ = -1;
    }
    for (Rigidbody* rb : bodies_) rb->body_ = nullptr;
}

float PhysicsWorld::stepLength() const {
    return scene_.engine().time().fixedDeltaTime;
}

Vec2 PhysicsWorld::gravity() const {
    return toVec(impl_->world.GetGravity());
}

void PhysicsWorld::setGravity(Vec2 gravity) {
    impl_->world.SetGravity(toB2(gravity));
}

void PhysicsWorld::step(float dt) {
    // Comes first so that the simulation starts from where the game has put the objects since the
    // last step.
    syncTransforms();
    impl_->world.Step(dt, kVelocityIterations, kPositionIterations);
    for (Rigidbody* rb : bodies_) writeBack(*rb);
    findBeginningContacts();
}

void PhysicsWorld::syncTransforms() {
    for (Rigidbody* rb : bodies_) syncBody(*rb);
    for (Collider* c : colliders_) syncCollider(*c);
    dirty_ = false;
}

void PhysicsWorld::syncIfDirty() {
    if (dirty_) syncTransforms();
}

// ---- registration ----

void PhysicsWorld::addCollider(Collider& collider) {
    if (collider.slot_ >= 0) return;
    // The id is given once and survives switching off and on, so sort orders and pair keys built
    // on it stay stable.
    if (collider.id_ == 0) collider.id_ = nextColliderId_++;
    collider.slot_ = static_cast<int>(colliders_.size());
    colliders_.push_back(&collider);
    dirty_ = true;
}

void PhysicsWorld::removeCollider(Collider& collider) {
    if (collider.slot_ < 0) return;
    dropFixture(collider);
    // Once forgotten, an overlap counts as new if the collider is switched on again.
    forgetPairsOf(collider);
    // The last collider moves into the freed slot, which keeps removal cheap but changes the
    // list's order. The removed collider may itself be the last one, so its own slot is cleared
    // only at the end.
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
    // Picks up the velocities removeBody saved, so a body that is taken out and added again moves
    // on as before.
    def.linearVelocity = toB2(rb.velocity_);
    def.angularVelocity = glm::radians(rb.angularVelocity_);
    def.allowSleep = false;  // velocities are set from outside at any time
    rb.body_ = impl_->world.CreateBody(&def);
    rb.syncedPosition_ = pose.position;
    rb.syncedAngle_ = pose.angle;
    // No positive mass equals this, so the next syncBody applies the real one.
    rb.appliedMass_ = -1.0f;
    bodies_.push_back(&rb);
    dirty_ = true;  // colliders below it move onto it
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    if (!rb.body_) return;
    // Has to happen before DestroyBody, which frees the body's fixtures and would leave the
    // colliders pointing at them.
    for (Collider* c : colliders_)
        if (c->attached_ == &rb) dropFixture(*c);
    rb.velocity_ = toVec(rb.body_->GetLinearVelocity());
    rb.angularVelocity_ = glm::degrees(rb.body_->GetAngularVelocity());
    impl_->world.DestroyBody(rb.body_);
    rb.body_ = nullptr;
    std::erase(bodies_, &rb);
    dirty_ = true;  // its colliders, if still on, follow their own objects now
}

// ---- bringing the world to the scene ----

void PhysicsWorld::syncBody(Rigidbody& rb) {
    b2Body& body = *rb.body_;
    const b2BodyType type = rb.bodyType == BodyType::Dynamic ? b2_dynamicBody : b2_kinematicBody;
    if (body.GetType() != type) {
        body.SetType(type);
        // SetType makes Box2D work out the mass anew from the shapes, so the rigidbody's own mass
        // must be applied again.
        rb.appliedMass_ = -1.0f;
    }
    body.SetGravityScale(rb.gravityScale);
    body.SetLinearDamping(rb.drag);
    body.SetAngularDamping(rb.angularDrag);
    if (body.IsFixedRotation() != rb.fixedRotation) body.SetFixedRotation(rb.fixedRotation);
    if (rb.appliedMass_ != rb.mass) applyMass(rb);

    // The game placed the object since the last step: the body jumps there, keeping its velocity.
    Pose pose = poseOf(rb.object());
    // This also holds when the body has turned past pi: 3.2 radians in the body reads as about
    // -3.08 from the object. The body is then set to the equal angle within range, and no visible
    // turn results.
    if (!samePose(pose, rb.syncedPosition_, rb.syncedAngle_)) {
        body.SetTransform(toB2(pose.position), pose.angle);
        rb.syncedPosition_ = pose.position;
        rb.syncedAngle_ = pose.angle;
    }
}

void PhysicsWorld::applyMass(Rigidbody& rb) {
    // Recorded even if nothing is applied below, so a kinematic body is not tried again at each
    // sync; a change of type resets it.
    rb.appliedMass_ = rb.mass;
    b2Body& body = *rb.body_;
    if (body.GetType() != b2_dynamicBody || rb.mass <= 0.0f) return;
    // With fixtures of density 1, this yields a mass equal to their area and the matching inertia.
    // The inertia is then scaled to the wanted mass: shapes of area 2 on a body of mass 6 get
    // three times the inertia.
    body.ResetMassData();
    b2MassData data;
    body.GetMassData(&data);
    if (data.mass > 0.0f) data.I *= rb.mass / data.mass;
    data.mass = rb.mass;
    body.SetMassData(&data);
}

// Walks up from the collider's own object, so the nearest rigidbody wins; one that is not
// registered is passed over. A result therefore has a Box2D body.
Rigidbody* PhysicsWorld::rigidbodyFor(const Collider& collider) const {
    for (const SceneObject* o = &collider.object(); o; o = o->parent())
        for (Rigidbody* rb : bodies_)
            if (&rb->object() == o) return rb;
    return nullptr;
}

void PhysicsWorld::syncCollider(Collider& c) {
    Rigidbody* owner = rigidbodyFor(c);
    const SceneObject& object = c.object();
    Pose pose = poseOf(object);
    Vec3 scale3 = object.worldScale();
    // Mirroring does not reach the world: a scale of -2 gives a shape twice as large, with its
    // offset not flipped.
    Vec2 scale(std::abs(scale3.x), std::abs(scale3.y));

    // The shape in the frame of the body that carries it.
    Vec2 relative(0.0f);
    float relativeAngle = 0.0f;
    if (owner) {
        Pose bodyPose = poseOf(owner->object());
        // With a body at (2, 0) turned 90 degrees and a collider at (2, 1), the difference (0, 1)
        // becomes (1, 0) in the body's frame.
        relative = rotated(pose.position - bodyPose.position, -bodyPose.angle);
        relativeAngle = pose.angle - bodyPose.angle;
    }
    Vec2 centre = relative + rotated(c.offset * scale, relativeAngle);
    // Holds all the geometry the fixture is built from, so comparing it with the last key tells
    // whether a rebuild is needed. Motion of the body as a whole does not change it.
    Collider::ShapeKey key;
    if (c.shape_ == Collider::Shape::Box) {
        const Vec2 size = static_cast<const BoxCollider&>(c).size;
        // Box2D wants half extents: a size of (2, 1) at scale 3 gives 3 and 1.5.
        key.a = std::max(std::abs(size.x) * scale.x * 0.5f, kMinHalfExtent);
        key.b = std::max(std::abs(size.y) * scale.y * 0.5f, kMinHalfExtent);
    } else {
        // A circle cannot become an ellipse, so the larger scale counts: radius 0.5 at scale (2,
        // 3) gives 1.5.
        key.a = std::abs(static_cast<const CircleCollider&>(c).radius) * std::max(scale.x, scale.y);
    }
    key.x = centre.x;
    key.y = centre.y;
    key.angle = relativeAngle;

    if (!c.fixture_ || owner != c.attached_ || !(key == c.key_)) {
        c.key_ = key;
        rebuildFixture(c, owner);
    }
    if (c.fixture_->IsSensor() != c.isTrigger) c.fixture_->SetSensor(c.isTrigger);
    // Only a collider with a body of its own is moved here; any other is carried by its
    // rigidbody's body.
    if (!owner && !samePose(pose, c.syncedPosition_, c.syncedAngle_)) {
        c.ownBody_->SetTransform(toB2(pose.position), pose.angle);
        c.syncedPosition_ = pose.position;
        c.syncedAngle_ = pose.angle;
    }
}

void PhysicsWorld::rebuildFixture(Collider& c, Rigidbody* owner) {
    if (c.fixture_) {
        Rigidbody* previous = c.attached_;
        c.fixture_->GetBody()->DestroyFixture(c.fixture_);
        c.fixture_ = nullptr;
        // Destroying a fixture makes Box2D recompute the body's mass from what is left. The
        // previous rigidbody still has its body, since removeBody drops its colliders' fixtures
        // first.
        if (previous) applyMass(*previous);
    }
    // The collider now rides on a rigidbody, so the body it had for itself must go.
    if (owner && c.ownBody_) {
        impl_->world.DestroyBody(c.ownBody_);
        c.ownBody_ = nullptr;
    }
    if (!owner && !c.ownBody_) {
        // A body of its own, placed by the transform: kinematic, so it pushes and is never pushed.
        Pose pose = poseOf(c.object());
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.position = toB2(pose.position);
        def.angle = pose.angle;
        def.allowSleep = false;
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
    // Any positive density would do, as applyMass rescales the total; an equal one for all shapes
    // weights them by area.
    def.density = 1.0f;
    def.friction = 0.2f;
    def.isSensor = c.isTrigger;
    // colliderOf reads this back, so each fixture must be destroyed before its collider is.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixture_ = body->CreateFixture(&def);
    c.attached_ = owner;
    // Creating the fixture reset the body's mass to one derived from area.
    if (owner) applyMass(*owner);
}

void PhysicsWorld::dropFixture(Collider& c) {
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
    // Bodies at rest leave their objects untouched, so rounding does not creep into the
    // transforms.
    if (samePose({position, angle}, rb.syncedPosition_, rb.syncedAngle_)) return;
    SceneObject& object = rb.object();
    // Physics knows only x and y; the object keeps its depth.
    object.setPosition(Vec3(position, object.position().z));
    float turn = angle - rb.syncedAngle_;
    // Adds only the turn since the last sync, about the world's z axis, so any tilt about the
    // other axes is kept.
    if (std::abs(turn) > kPoseEpsilon)
        object.setRotation(angleAxis(glm::degrees(turn), Vec3(0.0f, 0.0f, 1.0f)) * object.rotation());
    // Remembering the written pose keeps the next syncBody from taking it for a move made by the
    // game.
    rb.syncedPosition_ = position;
    rb.syncedAngle_ = angle;
}

// ---- trigger contacts ----

void PhysicsWorld::findBeginningContacts() {
    // Overlaps are searched for here because Box2D makes no contacts between two bodies when
    // neither is dynamic, and colliders without a rigidbody sit on kinematic ones.
    nowPairs_.clear();
    for (Collider* trigger : colliders_) {
        if (!trigger->isTrigger || !trigger->fixture_) continue;
        const b2Fixture* mine = trigger->fixture_;
        const SceneObject* myBodyObject =
            trigger->attached_ ? &trigger->attached_->object() : &trigger->object();
        // The box is only a coarse filter and may be larger than the shape; shapesOverlap decides.
        const b2AABB& box = mine->GetAABB(0);
        queryBox(impl_->world, box.lowerBound, box.upperBound, [&](b2Fixture* fixture) {
            if (fixture == mine) return true;
            Collider* other = colliderOf(fixture);
            const SceneObject* otherBodyObject =
                other->attached_ ? &other->attached_->object() : &other->object();
            if (otherBodyObject == myBodyObject) return true;                // parts of one body never meet
            if (other->isTrigger && other->id_ < trigger->id_) return true;  // found from its side
            if (shapesOverlap(*mine->GetShape(), mine->GetBody()->GetTransform(), *fixture->GetShape(),
                              fixture->GetBody()->GetTransform())) {
                Collider* first = trigger->id_ < other->id_ ? trigger : other;
                Collider* second = first == trigger ? other : trigger;
                nowPairs_.push_back({pairKey(first->id_, second->id_), first, second});
            }
            return true;
        });
    }
    // Both lists must be in key order for the single pass below.
    std::sort(nowPairs_.begin(), nowPairs_.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });

    // Pairs overlapping now that were not overlapping at the last step have just begun.
    std::size_t old = 0;
    // With old keys 10 and 20 and new keys 20 and 30, the pass skips 10, finds 20 already known
    // and queues only 30.
    for (const Pair& pair : nowPairs_) {
        while (old < pairs_.size() && pairs_[old] < pair.key) ++old;
        if (old < pairs_.size() && pairs_[old] == pair.key) continue;
        // Handles, because a collider may be destroyed between the step and the delivery.
        pending_.push_back({Handle<Collider>(pair.a), Handle<Collider>(pair.b)});
    }
    pairs_.clear();
    // Stays sorted, as the next step's pass needs; forgetPairsOf erases without reordering.
    for (const Pair& pair : nowPairs_) pairs_.push_back(pair.key);
}

void PhysicsWorld::forgetPairsOf(const Collider& collider) {
    const std::uint64_t id = collider.id_;
    // Either half of the key may hold the id, since the smaller id of the pair is in the upper
    // one.
    std::erase_if(pairs_, [id](std::uint64_t key) { return (key >> 32) == id || (key & 0xFFFFFFFFu) == id; });
}

void PhysicsWorld::deliverContacts() {
    if (pending_.empty()) return;
    // A component switched on during this step starts before it hears of any contact.
    scene_.runPendingStarts();
    // Indexing and copying the entry keep the loop valid even if a handler makes the list grow.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        PendingContact contact = pending_[i];
        deliverTo(contact.a, contact.b);
        deliverTo(contact.b, contact.a);
    }
    pending_.clear();
}

namespace {
void notifyObject(SceneObject& object, const Handle<Collider>& other) {
    // Counted once, so components a handler adds do not extend the loop.
    const std::size_t n = object.componentCount();
    for (std::size_t i = 0; i < n; ++i) {
        Component& component = object.component(i);
        if (!component.isEnabledInScene()) continue;
        // Read the other side afresh: an earlier handler may have destroyed it.
        Scene::guarded(&component, "onTriggerContact", [&] { component.onTriggerContact(other.get()); });
    }
}
}  // namespace

void PhysicsWorld::deliverTo(const Handle<Collider>& self, const Handle<Collider>& other) {
    Collider* me = self.get();
    if (!me) return;  // removed earlier in this delivery: it makes no more contacts
    SceneObject& object = me->object();
    notifyObject(object, other);
    // A handler may have destroyed this collider, and then me would dangle.
    if (!self.get()) return;
    // A rigidbody on a parent object hears of its children's contacts too; the object check keeps
    // one that shares the collider's object from being told twice.
    if (Rigidbody* rb = rigidbodyFor(*me); rb && &rb->object() != &object) notifyObject(rb->object(), other);
}

// ---- queries ----

int PhysicsWorld::castRay(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                          std::vector<RayHit>& hits) {
    syncIfDirty();
    hits.clear();
    const float length = glm::length(direction);
    // A zero direction has no unit vector; the cast is then skipped and only colliders around the
    // origin are reported.
    const Vec2 unit = length > 1e-12f ? direction / length : Vec2(0.0f);
    // Infinity becomes the longest ray, while NaN and minus infinity become 0. A finite negative
    // distance stays negative and fails the check before the cast.
    const float reach =
        std::isfinite(distance) ? std::min(distance, kMaxRayLength) : (distance > 0 ? kMaxRayLength : 0);
    b2World& world = impl_->world;
    const b2Vec2 start = toB2(origin);

    // Colliders the ray starts in: Box2D's own cast does not report them.
    const b2Vec2 pad(1e-4f, 1e-4f);
    queryBox(world, start - pad, start + pad, [&](b2Fixture* fixture) {
        Collider* c = colliderOf(fixture);
        if (mask.contains(c->object().layer()) && fixture->TestPoint(start))
            hits.push_back({Handle<Collider>(c), origin, -unit, 0.0f, 0.0f});
        return true;
    });
    // Marks where the colliders around the origin end, so that the cast can tell which ones are
    // already listed.
    const std::size_t inside = hits.size();

    if (length > 1e-12f && reach > 0.0f) {
        RayCallback callback([&](b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                                 float fraction) {
            Collider* c = colliderOf(fixture);
            // To Box2D, -1 means to ignore this fixture and carry on, and 1 means to go on without
            // shortening the ray.
            if (!mask.contains(c->object().layer())) return -1.0f;
            for (std::size_t i = 0; i < inside; ++i)
                if (hits[i].collider.get() == c) return 1.0f;
            hits.push_back({Handle<Collider>(c), toVec(point), toVec(normal), fraction, fraction * reach});
            return 1.0f;  // keep going: every collider along the ray is reported
        });
        world.RayCast(&callback, start, toB2(origin + unit * reach));
    }
    std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        // Equal distances fall back to the id, so the order does not depend on how Box2D walks its
        // tree.
        return a.collider.get()->id_ < b.collider.get()->id_;
    });
    return static_cast<int>(hits.size());
}

std::vector<RayHit> PhysicsWorld::castRay(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    std::vector<RayHit> hits;
    castRay(origin, direction, distance, mask, hits);
    return hits;
}

void PhysicsWorld::collectOverlaps(Vec2 center, float radius, const QueryFilter& filter) {
    syncIfDirty();
    scratch_.clear();
    b2CircleShape circle;
    // A negative radius counts as 0, which tests a single point.
    circle.m_radius = std::max(radius, 0.0f);
    b2Transform at(toB2(center), b2Rot(0.0f));
    const b2Vec2 reach(circle.m_radius, circle.m_radius);
    queryBox(impl_->world, at.p - reach, at.p + reach, [&](b2Fixture* fixture) {
        Collider* c = colliderOf(fixture);
        if (!filter.accepts(*c)) return true;
        if (!shapesOverlap(circle, at, *fixture->GetShape(), fixture->GetBody()->GetTransform())) return true;
        // Squared distance to the shape's centre, not its edge: a large collider that covers the
        // point can come after a small one whose centre is nearer. The square gives the same order
        // without a root.
        scratch_.push_back({b2DistanceSquared(at.p, shapeCentre(*fixture)), c});
        return true;
    });
    std::sort(scratch_.begin(), scratch_.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second->id_ < b.second->id_;
    });
}

int PhysicsWorld::findInCircle(Vec2 center, float radius, const QueryFilter& filter,
                               std::span<Handle<Collider>> results) {
    collectOverlaps(center, radius, filter);
    // The list runs from nearest to farthest, so a short span keeps the nearest ones. The return
    // value counts what was stored, not what was found.
    const std::size_t n = std::min(scratch_.size(), results.size());
    for (std::size_t i = 0; i < n; ++i) results[i] = Handle<Collider>(scratch_[i].second);
    return static_cast<int>(n);
}

int PhysicsWorld::findAllInCircle(Vec2 center, float radius, std::vector<Handle<Collider>>& results,
                                  LayerMask mask) {
    QueryFilter filter;
    // Only the mask is set; whether triggers count is left to the filter's default.
    filter.layerMask = mask;
    collectOverlaps(center, radius, filter);
    results.clear();
    // Copied out because scratch_ is shared and the next circle query overwrites it.
    for (const auto& [distance, c] : scratch_) results.emplace_back(c);
    return static_cast<int>(results.size());
}

// ---- registration of the component types ----

void registerPhysicsComponents(ComponentTypes& types) {
    types.add<Rigidbody>();
    types.add<BoxCollider>();
    types.add<CircleCollider>();
}

}  // namespace platform
