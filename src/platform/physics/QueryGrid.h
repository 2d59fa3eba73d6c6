#pragma once
// The physics world's index for its queries: every collider in the world, its box, its centre and
// its exact shape packed side by side in arrays, sorted by the cell of a uniform grid its centre
// lies in, so that a ray, a circle or a contact search reads a few short runs of memory in tight
// loops instead of walking Box2D's tree collider by collider.
//
// Two parts: the still colliders (those on static bodies), built again only when that set
// changes, and every other collider, built after each world step. A collider that leaves is struck
// out at once. The tests the queries make are Box2D's own, worked out the same way on the packed
// copies of its shapes and transforms, so that every answer is, bit for bit, what Box2D's tree and
// shapes give. The queries only read the grid: the query threads ask it side by side, each with a
// Scratch of its own.
#include <box2d/b2_collision.h>
#include <box2d/b2_math.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/CircleOverlap.h"

class b2Fixture;

namespace platform {

class Collider;
struct RayHit;

class QueryGrid {
  public:
    /// Rays of a fan marked at once on each collider near them, one bit each; longer fans are cast
    /// in runs of this many.
    static constexpr std::size_t kFanChunk = 32;

    /// One collider as the grid takes it in.
    struct Source {
        Collider* collider;
        b2Fixture* fixture;
        std::uint32_t id;        ///< the world's number for it, which breaks ties in distance
        std::uint32_t layerBit;  ///< 1 shifted left by its object's layer
    };

    /// One ray of a fan cast from one origin, as the world casts it.
    struct Ray {
        b2Vec2 start, end;   ///< the segment cast (start is the origin)
        Vec2 unit{0.0f};     ///< along the ray; zero for no direction
        float span = 0;      ///< its length
        bool casts = false;  ///< it has a direction and a length: more than the colliders it starts in
        std::uint32_t mask = 0;
        std::vector<RayHit>* hits = nullptr;
    };

    /// A collider a circle found: the squared distance of its shape's centre from the circle's.
    struct Found {
        float distance;
        std::uint32_t id;
        Collider* collider;
    };

    /// What one query thread works in; it grows to the largest query asked and stays so.
    struct Scratch {
        Scratch();
        // What lies round a fan of rays, side by side: boxes, layer bits (0 for those the fan's
        // origin lies in: no ray of it tests them), entries.
        std::vector<float> lox, loy, hix, hiy;
        std::vector<std::uint32_t> bits, entries;
        std::size_t candidates = 0;
        std::vector<std::uint32_t> inside;    // the entries the fan's origin lies in
        std::vector<std::uint32_t> nearRays;  // by candidate: the rays that test it exactly, a bit each
        struct Hit {
            float distance;
            std::uint32_t id;
            std::uint32_t entry;
            float fraction;  // negative for a collider the ray starts in
            b2Vec2 normal;
        };
        std::array<std::vector<Hit>, kFanChunk> hitsOf;  // by ray of the fan, before they are sorted
        std::vector<Found> found;                        // a circle's, nearest first
        std::vector<Ray> rays;                           // a fan, as the world hands it over

        /// Room for `count` candidates.
        void makeRoom(std::size_t count);
    };

    QueryGrid();

    /// Builds the part of the still colliders from `sources`.
    void buildStill(std::span<const Source> sources);
    /// Builds the part of every other collider from `sources`.
    void buildMoving(std::span<const Source> sources);
    /// Strikes out the collider numbered `id`, wherever it stands; nothing when it is not here.
    void forget(std::uint32_t id);
    /// Strikes it out only when it stands in the still part.
    void forgetStill(std::uint32_t id);
    /// Colliders in the still part, those struck out not counted.
    std::size_t stillCount() const { return parts_[kStill].live; }

    /// Casts the rays of one fan (all from one origin), each into its own hit list: every
    /// collider on a layer of the ray's mask that the ray starts in (at distance 0) or that its
    /// segment meets, nearest first, ties by number. With `tight`, a collider is tested only when
    /// its box meets the box round the segment; else when it comes within a tenth of a unit.
    void castFan(std::span<const Ray> rays, bool tight, Scratch& scratch) const;

    /// The colliders on a layer of `mask` (and triggers only when `includeTriggers`) whose shapes
    /// overlap the circle, nearest centre first, ties by number, into `scratch.found`: the
    /// nearest `slots` of them, or all when `slots` is 0. `reach` carries what the last asking of
    /// the same circle learnt, which only speeds this one: the squared distance of the farthest
    /// of the slots, the largest float when they did not fill, negative when there was none.
    void findInCircle(b2Vec2 centre, float radius, std::uint32_t mask, bool includeTriggers,
                      std::size_t slots, float& reach, Scratch& scratch) const;

    /// Entries whose boxes meet `box`, struck-out ones left out, into `out` (cleared first).
    void overlapping(const b2AABB& box, std::vector<std::uint32_t>& out) const;
    /// The box of the collider numbered `id` as the grid holds it; false when it is not here.
    bool boxOf(std::uint32_t id, b2AABB& box) const;
    b2Fixture* fixtureAt(std::uint32_t entry) const;
    Collider* colliderAt(std::uint32_t entry) const;

  private:
    enum PartIndex { kStill = 0, kMoving = 1 };
    enum class Kind : std::uint8_t { Box, Circle, Other };

    // A collider's exact shape: the polygon's corners and normals in its body's frame with the
    // body's transform, or the circle's radius (its world centre is the entry's centre).
    struct Shape {
        b2Transform xf;
        b2Vec2 vertices[4];
        b2Vec2 normals[4];
        float radius = 0;
        std::uint32_t id = 0;  // the collider's number, here too so that a ray's hits need no more
        Kind kind = Kind::Box;
    };
    struct Ref {
        Collider* collider;
        b2Fixture* fixture;
        std::uint32_t id;
    };

    struct Part {
        float cell = 4.0f, inverse = 0.25f;  // cell size, and its inverse
        int x0 = 0, y0 = 0, nx = 0, ny = 0;  // the window of cells, in whole cells from the origin
        float margin = 0;                    // how far an entry's box reaches beyond its centre
        std::vector<std::uint32_t> start;    // where each cell's entries begin, in rows; then the
                                             // overflow cell (shapes too large or too far out)
        // What every query reads of an entry, side by side: its box, its shape's centre, how far
        // the box's corners lie from that, and its layer bit (0 once struck out).
        struct Hot {
            float lox, loy, hix, hiy, cx, cy, extent;
            std::uint32_t bits;
        };
        std::vector<Hot> hot;  // by cell
        std::vector<Shape> shapes;
        std::vector<Ref> refs;
        std::size_t live = 0;

        std::uint32_t cells() const { return static_cast<std::uint32_t>(nx * ny); }
        int column(float x) const;
        int row(float y) const;
    };
    struct Staged {
        float lox, loy, hix, hiy, cx, cy, extent;
        std::uint32_t bits;
        std::uint32_t cell;
        Shape shape;
        Ref ref;
    };

    // A polygon's corners and normals, from the packed copy or from Box2D's shape.
    using PolygonView = PolygonSides;

    void build(Part& part, PartIndex index, std::span<const Source> sources);
    void strike(std::uint32_t slot);
    template <class Visit>
    void forRows(const Part& part, float lox, float loy, float hix, float hiy, Visit visit) const;
    static PolygonView polygonOf(const Part& part, std::uint32_t i);
    bool holds(std::uint32_t entry, const b2Vec2& point) const;
    void castChunk(std::span<const Ray> rays, bool tight, Scratch& scratch) const;
    void finish(const Ray& ray, std::vector<Scratch::Hit>& hits, const Scratch& scratch) const;
    template <class Visit>
    void forDisc(const Part& part, b2Vec2 centre, float within, Visit visit) const;
    template <class Consider, class Bound>
    void ringsAround(const Part& part, b2Vec2 centre, float radius, Consider consider, Bound bound) const;

    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static std::uint32_t entry(PartIndex part, std::uint32_t index) { return (part << 31) | index; }
    const Part& partOf(std::uint32_t entry) const { return parts_[entry >> 31]; }
    static std::uint32_t indexOf(std::uint32_t entry) { return entry & 0x7FFFFFFFu; }

    Part parts_[2];
    std::vector<std::uint32_t> slotOf_;  // by collider number: its entry, or kNone
    // By collider number: a handle made once, when the collider first comes in, so that a ray's
    // hit list takes a copy from a short table instead of reaching into the collider, and a
    // build makes and drops no handles (each a count up or down on a line of its own).
    std::vector<Handle<Collider>> handleOf_;
    std::vector<Staged> staged_;
};

}  // namespace platform
