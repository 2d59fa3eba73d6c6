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
// Queries (ray casts, overlaps) see colliders where they stood at the last physics step, and
// include triggers. A collider switched off is gone from them at once. One switched on during a
// step's updates (the components' onPhysicsStep) joins them when the world steps; one switched on
// at any other time is seen by the next query where its object stands then. So the world the
// queries see does not change during the updates except by colliders leaving it, and queries can
// be answered as a batch:
//
// - castRayInBatch asks a ray during the updates; the batch is answered on the query workers
//   before the world steps (and before any collider leaves the world), into the caller's list;
// - askAhead asks a circle at the end of a step's updates for the next step; the batch is answered
//   as that step begins, and findInCircle with the same CircleQuery takes the answer when nothing
//   it depends on changed since, else asks at once.
//
// Either way every answer is, bit for bit, what the query asked at once gives, whatever the number
// of query threads. Static colliders (those on no rigid body whose objects have not moved) sit on
// static bodies, and bodies that stay still fall asleep, so a still field costs next to nothing.
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Handle.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/core/SceneSystem.h"
#include "platform/physics/RayHit.h"

struct b2Vec2;

namespace platform {

class Scene;
class Collider;
class Rigidbody;
class ComponentTypes;

/// Which colliders an overlap query reports. A default filter reports every collider.
struct QueryFilter {
    LayerMask layerMask = LayerMask::all();
    /// Whether trigger colliders count.
    bool includeTriggers = true;

    void fields(FieldVisitor& f);
    /// True when `collider` passes this filter.
    bool accepts(const Collider& collider) const;
};

class PhysicsWorld;

/// A detection circle asked one step ahead (PhysicsWorld::askAhead) and read in the next step
/// (PhysicsWorld::findInCircle with this query). Owned by whoever asks; it leaves the world's
/// batch when destroyed.
class CircleQuery {
  public:
    CircleQuery() = default;
    ~CircleQuery();
    CircleQuery(const CircleQuery&) = delete;
    CircleQuery& operator=(const CircleQuery&) = delete;
    /// Makes room for an answer of `slots` colliders now, so that asking ahead needs no heap call.
    void reserve(int slots) { found_.reserve(static_cast<std::size_t>(slots > 0 ? slots : 0)); }

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;  // while queued
    int queuedAt_ = -1;
    Vec2 center_{0.0f};
    float radius_ = 0.0f;
    QueryFilter filter_;
    std::vector<Collider*> found_;  // the answer, nearest first; its size is the slots asked for
    int count_ = 0;
    std::uint64_t answeredInStep_ = 0;  // the step whose start answered it; 0 for none
    bool innerHalfFills_ = true;        // the inner half of the circle held enough to fill its slots
    float reach_ = -1.0f;               // what the grid learnt of it the last time (QueryGrid::findInCircle)
};

class PhysicsWorld final : public SceneSystem {
  public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Advances the world by one physics step of `dt` seconds and queues the contacts that began.
    void step(float dt);
    /// Delivers the trigger contacts queued by the last step, each pair once to both sides.
    void deliverContacts();

    // The frame loop's calls (SceneSystem): beginUpdates, then step and deliverContacts.
    void updatesBegin() override { beginUpdates(); }
    void worldSteps(float seconds) override {
        step(seconds);
        deliverContacts();
    }

    /// Length of one physics step in seconds.
    float stepLength() const;
    /// Gravity in world units per second squared; (0, 0) unless set (a top-down world).
    Vec2 gravity() const;
    void setGravity(Vec2 gravity);

    /// Every collider on a layer in `mask` along the ray from `origin` in `direction` (need not be
    /// unit length) over `distance` world units, nearest first, written into `hits` (cleared
    /// first). Colliders the ray starts in are reported at distance 0. A negative distance casts
    /// backwards along `direction` (so a direction and a distance both scaled by a negative weight
    /// look forward); a zero direction or distance reports only the colliders the ray starts in.
    /// Distances and fractions are of the length cast. Returns the number of hits. Allocates
    /// nothing once `hits` has grown to the size needed.
    int castRay(Vec2 origin, Vec2 direction, float distance, LayerMask mask, std::vector<RayHit>& hits);
    /// The same into a new list.
    std::vector<RayHit> castRay(Vec2 origin, Vec2 direction, float distance,
                                LayerMask mask = LayerMask::all());
    /// The same, answered with the step's batch before the world steps; at once when asked
    /// outside a step's updates or with no query threads. `hits` must live until then.
    void castRayInBatch(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                        std::vector<RayHit>& hits);

    /// Colliders that overlap the circle and pass `filter`, nearest centre first, written into
    /// `results` up to its size; slots past the count keep what they held. Returns the count.
    int findInCircle(Vec2 center, float radius, const QueryFilter& filter,
                     std::span<Handle<Collider>> results);
    /// Asks the circle query for the next step, answered with the batch as that step begins.
    void askAhead(CircleQuery& query, Vec2 center, float radius, const QueryFilter& filter, int slots);
    /// findInCircle, taking the answer `query` was given at the start of this step when it was
    /// asked for the same circle, filter and slots and none of the colliders it found has left
    /// the world since; else asked now. Either way the same result.
    int findInCircle(CircleQuery& query, Vec2 center, float radius, const QueryFilter& filter,
                     std::span<Handle<Collider>> results);
    /// Every collider on a layer in `mask` that overlaps the circle, nearest centre first, into
    /// `results` (cleared first). Returns the count.
    int findAllInCircle(Vec2 center, float radius, std::vector<Handle<Collider>>& results,
                        LayerMask mask = LayerMask::all());

    /// Brings every body and collider to its object's transform now (the step does this itself).
    void syncTransforms();

    /// Number of colliders in the world.
    std::size_t colliderCount() const { return colliders_.size(); }

    /// Threads that answer the query batches, the calling one included (by default the
    /// machine's processors, at most 8). 0 answers every query at once when asked, with no
    /// batch: the plain path, which gives the same answers.
    void setQueryThreads(int threads);
    int queryThreads() const { return queryThreads_; }

    /// Whether the queries and the contact search read the world's own grid of its colliders
    /// (QueryGrid; on by default) or walk Box2D's tree. Either way the same answers and contacts;
    /// with the grid, triggers placed by their transforms are kept out of Box2D's tree and pair
    /// finding altogether (they push nothing, and their contacts are the world's own).
    void setQueryGrid(bool on);
    bool queryGrid() const;

    // ---- engine side: the step's updates begin (the world step ends them) ----
    void beginUpdates();
    // ---- engine side: colliders and rigid bodies enter and leave the world ----
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);

  private:
    friend class CircleQuery;
    struct Impl;
    struct Scratch;
    struct PendingContact {
        Handle<Collider> a, b;
    };
    struct QueuedRay {
        Vec2 origin, direction;
        float distance;
        LayerMask mask;
        std::vector<RayHit>* hits;
    };

    void syncIfDirty();
    void syncBody(Rigidbody& body);
    void syncCollider(Collider& collider);
    void rebuildFixture(Collider& collider, Rigidbody* owner);
    void applyMass(Rigidbody& body);
    void dropFixture(Collider& collider);
    void writeBack(Rigidbody& body);
    void findBeginningContacts();
    void makeBox2dRoom();
    void forgetPairsOf(const Collider& collider);
    Rigidbody* rigidbodyFor(const Collider& collider) const;
    void deliverTo(const Handle<Collider>& self, const Handle<Collider>& other);
    void collectOverlaps(Vec2 center, float radius, const QueryFilter& filter, Scratch& scratch,
                         std::size_t nearest) const;
    void gatherOverlaps(b2Vec2 at, float radius, float within, const QueryFilter& filter,
                        Scratch& scratch) const;
    static void sortNearest(std::vector<std::pair<float, Collider*>>& found, std::size_t nearest);
    void castRayWith(Vec2 origin, Vec2 direction, float distance, LayerMask mask, std::vector<RayHit>& hits,
                     Scratch& scratch) const;
    void answerRays();
    void refreshGrid(bool stepped);
    void castFanOnGrid(std::size_t first, std::size_t last, Scratch& scratch) const;
    void answerCircles();
    void forget(CircleQuery& query);
    template <class Job>
    void runQueries(int jobs, std::size_t queries, Job& job);
    bool standsStill(const Collider& c) const;
    bool glanceUnchanged(const Collider& c) const;
    Scratch& mainScratch();

    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::uint32_t nextColliderId_ = 1;
    bool dirty_ = false;          // colliders or bodies came or went since the last sync
    bool bodiesChanged_ = false;  // rigid bodies came or went since the last full sync
    struct Pair {
        std::uint64_t key;
        Collider* a;
        Collider* b;
    };
    std::vector<Pair> pairs_;        // the pairs overlapping at the last step, sorted by key
    std::vector<Pair> nowPairs_;     // scratch for the step being made
    std::vector<Collider*> movers_;  // colliders that do not stand still in this step
    std::vector<PendingContact> pending_;
    std::uint64_t stepCount_ = 0;  // world steps made
    std::vector<QueuedRay> rays_;
    std::vector<std::size_t> fanStarts_;  // where each run of rays from one origin starts            // asked
                                          // in this step's updates, not yet answered
    std::vector<CircleQuery*> circles_;   // asked ahead for the next step (none where cancelled)
    std::vector<const Collider*> leftInUpdates_;  // colliders that left the world in these updates
    bool inUpdates_ = false;
    std::uint64_t stepsBegun_ = 0;
    int queryThreads_;
    std::vector<Scratch> scratch_;  // one per query thread
};

/// Registers Rigidbody, BoxCollider and CircleCollider.
void registerPhysicsComponents(ComponentTypes& types);

}  // namespace platform
