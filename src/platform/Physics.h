#pragma once
// The scene's 2D physics world, over Box2D. Every enabled collider on an active object is in it:
// on the body of its rigid body, or on a body of its own that follows its object's transform.
//
// Each physics step: bodies and colliders are brought to where the game placed their objects, the
// world steps, dynamic bodies write their motion back, and every pair of colliders that began to
// overlap in this step, at least one of them a trigger, is queued. The queued contacts are
// delivered after the step (deliverContacts), because contact handlers create, destroy and switch
// off objects. Contacts are found by the world itself, so objects that are only ever placed by
// their transform meet each other as well as they meet simulated bodies.
//
// Queries (ray casts, overlaps) see colliders where they stood at the last physics step; a collider
// switched on since then is seen where its object stands now. They include triggers.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Layers.h"
#include "platform/Math.h"

namespace platform {

class Scene;
class Collider;
class Rigidbody;
class ComponentTypes;

/// One collider along a ray.
struct RayHit {
    Handle<Collider> collider;
    Vec2 point{0.0f};    ///< where the ray enters the collider (the origin when it starts inside)
    Vec2 normal{0.0f};   ///< surface normal there (against the ray when it starts inside)
    float fraction = 0;  ///< distance as a fraction of the ray's length
    float distance = 0;  ///< world units from the origin
};

/// Which colliders an overlap query reports. A default filter reports every collider.
struct QueryFilter {
    LayerMask layerMask = LayerMask::all();
    /// Whether trigger colliders count.
    bool includeTriggers = true;

    void fields(FieldVisitor& f);
    /// True when `collider` passes this filter.
    bool accepts(const Collider& collider) const;
};

class PhysicsWorld {
  public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Advances the world by one physics step of `dt` seconds and queues the contacts that began.
    void step(float dt);
    /// Delivers the trigger contacts queued by the last step, each pair once to both sides.
    void deliverContacts();

    /// Length of one physics step in seconds.
    float stepLength() const;
    /// Gravity in world units per second squared; (0, 0) unless set (a top-down world).
    Vec2 gravity() const;
    void setGravity(Vec2 gravity);

    /// Every collider on a layer in `mask` along the ray from `origin` in `direction` (need not be
    /// unit length) over `distance` world units, nearest first, written into `hits` (cleared
    /// first). Colliders the ray starts in are reported at distance 0. A zero direction or a
    /// distance of 0 or less reports only those. Returns the number of hits. Allocates nothing
    /// once `hits` has grown to the size needed.
    int castRay(Vec2 origin, Vec2 direction, float distance, LayerMask mask, std::vector<RayHit>& hits);
    /// The same into a new list.
    std::vector<RayHit> castRay(Vec2 origin, Vec2 direction, float distance,
                                LayerMask mask = LayerMask::all());

    /// Colliders that overlap the circle and pass `filter`, nearest centre first, written into
    /// `results` up to its size; slots past the count keep what they held. Returns the count.
    int findInCircle(Vec2 center, float radius, const QueryFilter& filter,
                     std::span<Handle<Collider>> results);
    /// Every collider on a layer in `mask` that overlaps the circle, nearest centre first, into
    /// `results` (cleared first). Returns the count.
    int findAllInCircle(Vec2 center, float radius, std::vector<Handle<Collider>>& results,
                        LayerMask mask = LayerMask::all());

    /// Brings every body and collider to its object's transform now (the step does this itself).
    void syncTransforms();

    /// Number of colliders in the world.
    std::size_t colliderCount() const { return colliders_.size(); }

    // ---- engine side: colliders and rigid bodies enter and leave the world ----
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);

  private:
    struct Impl;
    struct PendingContact {
        Handle<Collider> a, b;
    };

    void syncIfDirty();
    void syncBody(Rigidbody& body);
    void syncCollider(Collider& collider);
    void rebuildFixture(Collider& collider, Rigidbody* owner);
    void applyMass(Rigidbody& body);
    void dropFixture(Collider& collider);
    void writeBack(Rigidbody& body);
    void findBeginningContacts();
    void forgetPairsOf(const Collider& collider);
    Rigidbody* rigidbodyFor(const Collider& collider) const;
    void deliverTo(const Handle<Collider>& self, const Handle<Collider>& other);
    void collectOverlaps(Vec2 center, float radius, const QueryFilter& filter);

    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::uint32_t nextColliderId_ = 1;
    bool dirty_ = false;  // colliders or bodies came or went since the last sync
    struct Pair {
        std::uint64_t key;
        Collider* a;
        Collider* b;
    };
    std::vector<std::uint64_t> pairs_;  // keys of the pairs overlapping at the last step, sorted
    std::vector<Pair> nowPairs_;        // scratch for the step being made
    std::vector<PendingContact> pending_;
    std::vector<std::pair<float, Collider*>> scratch_;  // query results before sorting
};

/// Registers Rigidbody, BoxCollider and CircleCollider.
void registerPhysicsComponents(ComponentTypes& types);

}  // namespace platform
