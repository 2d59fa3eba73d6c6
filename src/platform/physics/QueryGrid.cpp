#include "platform/physics/QueryGrid.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/physics/CircleOverlap.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RayHit.h"

// The tests below are Box2D's, operation for operation, so that they give its answers to the bit:
// no multiply-add may be fused where Box2D's own build fuses none.
#pragma STDC FP_CONTRACT OFF

namespace platform {
namespace {

constexpr float kLoose = b2_aabbExtension;  // how far Box2D's tree lets a box reach beyond a shape
constexpr float kCellsPerSpacing = 1.5f;    // a cell's side in mean distances between entries
constexpr float kMaxReach = 4.0f;           // larger shapes wait in the overflow cell
constexpr float kFarOut = 1e6f;             // so do shapes farther out than this
constexpr int kCellLimit = 100'000'000;
constexpr float kReachSlack = 0.5f;  // how much nearer things may come in a step than they were

// A whole number of cells, clamped so that it converts safely (a NaN counts as far below).
int cellNumber(float v) {
    const float f = std::floor(v);
    if (!(f > -static_cast<float>(kCellLimit))) return -kCellLimit;
    if (!(f < static_cast<float>(kCellLimit))) return kCellLimit;
    return static_cast<int>(f);
}

// `yes` when `choose`, else `no`, without a branch (the choice is as good as a coin toss).
float either(bool choose, float yes, float no) {
    const std::uint32_t mask = 0u - static_cast<std::uint32_t>(choose);
    std::uint32_t a, b;
    std::memcpy(&a, &yes, sizeof a);
    std::memcpy(&b, &no, sizeof b);
    const std::uint32_t chosen = (a & mask) | (b & ~mask);
    float result;
    std::memcpy(&result, &chosen, sizeof result);
    return result;
}

// b2PolygonShape::RayCast for a cast over the whole segment (the world's casts all are), from each
// side's numerator, denominator and their quotient (what Box2D divides, when it divides). Its
// steps, each side in turn narrowing the part of the segment inside, are taken without branches:
// a side that Box2D would have stopped at leaves the answer a miss whatever the later sides give.
// Gives the side the segment enters by, or -1 for a miss.
template <int sides>
int enteringSide(int count, const float* numerators, const float* denominators, const float* quotients,
                 float& fraction) {
    const int n = sides > 0 ? sides : count;
    float lower = 0.0f, upper = 1.0f, side = -1.0f;
    bool missed = false;
    for (int i = 0; i < n; ++i) {
        const float numerator = numerators[i], denominator = denominators[i];
        missed |= (denominator == 0.0f) & (numerator < 0.0f);  // parallel to this side, and outside it
        const bool enters = (denominator < 0.0f) & (numerator < lower * denominator);
        const bool leaves = (denominator > 0.0f) & (numerator < upper * denominator);
        lower = either(enters, quotients[i], lower);
        side = either(enters, static_cast<float>(i), side);
        upper = either(leaves, quotients[i], upper);
        missed |= upper < lower;
    }
    if (missed || side < 0.0f) return -1;
    fraction = lower;
    return static_cast<int>(side);
}

// The same for any polygon, its sides' terms worked out one by one.
template <class Polygon>
bool rayMeetsPolygon(const Polygon& polygon, const b2Transform& xf, const b2Vec2& start, const b2Vec2& end,
                     float& fraction, b2Vec2& normal) {
    const b2Vec2 p1 = b2MulT(xf.q, start - xf.p);
    const b2Vec2 p2 = b2MulT(xf.q, end - xf.p);
    const b2Vec2 d = p2 - p1;
    float numerators[b2_maxPolygonVertices], denominators[b2_maxPolygonVertices],
        quotients[b2_maxPolygonVertices];
    for (int i = 0; i < polygon.count; ++i) {
        numerators[i] = b2Dot(polygon.normals[i], polygon.vertices[i] - p1);
        denominators[i] = b2Dot(polygon.normals[i], d);
        quotients[i] = numerators[i] / denominators[i];
    }
    const int side = enteringSide<0>(polygon.count, numerators, denominators, quotients, fraction);
    if (side < 0) return false;
    normal = b2Mul(xf.q, polygon.normals[side]);
    return true;
}

// b2CircleShape::RayCast over the whole segment; `position` is the circle's world centre.
bool rayMeetsCircle(const b2Vec2& position, float radius, const b2Vec2& start, const b2Vec2& end,
                    float& fraction, b2Vec2& normal) {
    const b2Vec2 s = start - position;
    const float b = b2Dot(s, s) - radius * radius;
    const b2Vec2 r = end - start;
    const float c = b2Dot(s, r);
    const float rr = b2Dot(r, r);
    const float sigma = c * c - rr * b;
    if (sigma < 0.0f || rr < b2_epsilon) return false;
    float a = -(c + b2Sqrt(sigma));
    if (!(0.0f <= a && a <= 1.0f * rr)) return false;
    a /= rr;
    fraction = a;
    normal = s + a * r;
    normal.Normalize();
    return true;
}

// b2PolygonShape::TestPoint and b2CircleShape::TestPoint.
template <class Polygon>
bool polygonHolds(const Polygon& polygon, const b2Transform& xf, const b2Vec2& p) {
    const b2Vec2 local = b2MulT(xf.q, p - xf.p);
    for (int i = 0; i < polygon.count; ++i)
        if (b2Dot(polygon.normals[i], local - polygon.vertices[i]) > 0.0f) return false;
    return true;
}

bool circleHolds(const b2Vec2& position, float radius, const b2Vec2& p) {
    const b2Vec2 d = p - position;
    return b2Dot(d, d) <= radius * radius;
}

// b2TestOverlap of two boxes, written out so that the loops over packed boxes stay plain.
bool boxesMeet(float alox, float aloy, float ahix, float ahiy, float blox, float bloy, float bhix,
               float bhiy) {
    return !((blox > ahix) | (bloy > ahiy) | (alox > bhix) | (aloy > bhiy));
}

// Four floats or ints side by side, for the tests that only choose what to test exactly.
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));

Floats4 splat(float v) {
    return Floats4{v, v, v, v};
}
Ints4 splatInt(std::int32_t v) {
    return Ints4{v, v, v, v};
}
Floats4 load4(const float* p) {
    Floats4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
Ints4 loadInt4(const std::uint32_t* p) {
    Ints4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
Floats4 lesser(Floats4 a, Floats4 b) {
    const Ints4 take = a < b;
    return reinterpret_cast<Floats4>((take & reinterpret_cast<Ints4>(a)) |
                                     (~take & reinterpret_cast<Ints4>(b)));
}
Floats4 greater(Floats4 a, Floats4 b) {
    const Ints4 take = a > b;
    return reinterpret_cast<Floats4>((take & reinterpret_cast<Ints4>(a)) |
                                     (~take & reinterpret_cast<Ints4>(b)));
}

// rayMeetsPolygon for a box, its four sides' terms worked out side by side: the same operations
// on the same values, so the same bits.
bool rayMeetsBox(const b2Vec2* vertices, const b2Vec2* normals, const b2Transform& xf, const b2Vec2& start,
                 const b2Vec2& end, float& fraction, b2Vec2& normal) {
    const b2Vec2 p1 = b2MulT(xf.q, start - xf.p);
    const b2Vec2 p2 = b2MulT(xf.q, end - xf.p);
    const b2Vec2 d = p2 - p1;
    const Floats4 v01 = load4(&vertices[0].x), v23 = load4(&vertices[2].x);
    const Floats4 n01 = load4(&normals[0].x), n23 = load4(&normals[2].x);
    const Floats4 vx = __builtin_shufflevector(v01, v23, 0, 2, 4, 6);
    const Floats4 vy = __builtin_shufflevector(v01, v23, 1, 3, 5, 7);
    const Floats4 nx = __builtin_shufflevector(n01, n23, 0, 2, 4, 6);
    const Floats4 ny = __builtin_shufflevector(n01, n23, 1, 3, 5, 7);
    alignas(16) float numerators[4], denominators[4], quotients[4];
    const Floats4 top = nx * (vx - splat(p1.x)) + ny * (vy - splat(p1.y));
    const Floats4 bottom = nx * splat(d.x) + ny * splat(d.y);
    const Floats4 quotient = top / bottom;
    std::memcpy(numerators, &top, sizeof numerators);
    std::memcpy(denominators, &bottom, sizeof denominators);
    std::memcpy(quotients, &quotient, sizeof quotients);
    const int side = enteringSide<4>(4, numerators, denominators, quotients, fraction);
    if (side < 0) return false;
    normal = b2Mul(xf.q, normals[side]);
    return true;
}

bool closer(float distance, std::uint32_t id, const QueryGrid::Found& than) {
    if (distance != than.distance) return distance < than.distance;
    return id < than.id;
}

}  // namespace

QueryGrid::Scratch::Scratch() {
    makeRoom(256);
    inside.reserve(8);
    for (auto& list : hitsOf) list.reserve(16);
    found.reserve(128);
    rays.reserve(16);
}

void QueryGrid::Scratch::makeRoom(std::size_t count) {
    if (count <= lox.size()) return;
    count = std::max(count, 2 * lox.size());
    for (auto* column : {&lox, &loy, &hix, &hiy}) column->resize(count);
    bits.resize(count);
    entries.resize(count);
    nearRays.resize(count);
}

QueryGrid::QueryGrid() {
    // Room for a level's crowd in each part, so that a wave that brings more movers than any
    // before it does not grow the lists in a step.
    constexpr std::size_t kCrowd = 512;
    for (Part& part : parts_) {
        part.start.reserve(4096);  // a window over a whole level's field in cells of a few units
        part.start.assign(2, 0);
        part.hot.reserve(kCrowd);
        part.shapes.reserve(kCrowd);
        part.refs.reserve(kCrowd);
    }
    staged_.reserve(kCrowd);
    slotOf_.reserve(8 * kCrowd);  // by collider number, which climbs through a level
    handleOf_.reserve(8 * kCrowd);
}

int QueryGrid::Part::column(float x) const {
    return cellNumber(x * inverse) - x0;
}

int QueryGrid::Part::row(float y) const {
    return cellNumber(y * inverse) - y0;
}

// ---- building ----

void QueryGrid::buildStill(std::span<const Source> sources) {
    build(parts_[kStill], kStill, sources);
}

void QueryGrid::buildMoving(std::span<const Source> sources) {
    build(parts_[kMoving], kMoving, sources);
}

void QueryGrid::build(Part& part, PartIndex index, std::span<const Source> sources) {
    for (const Ref& ref : part.refs)
        if (ref.id < slotOf_.size() && slotOf_[ref.id] != kNone && (slotOf_[ref.id] >> 31) == index)
            slotOf_[ref.id] = kNone;

    // Each shape as Box2D holds it: the box its tree would hold (Box2D keeps it for the bodies it
    // simulates; for the others it is worked out as Box2D would), the centre, the exact shape.
    staged_.clear();
    float minX = b2_maxFloat, minY = b2_maxFloat, maxX = -b2_maxFloat, maxY = -b2_maxFloat;
    float margin = 0.0f;
    std::uint32_t largestId = 0;
    std::size_t binned = 0;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        // Fixtures, their bodies and shapes lie all over the heap: ask for the next ones early.
        if (k + 8 < sources.size()) __builtin_prefetch(sources[k + 8].fixture);
        if (k + 4 < sources.size()) {
            __builtin_prefetch(sources[k + 4].fixture->GetBody());
            __builtin_prefetch(sources[k + 4].fixture->GetShape());
        }
        const Source& source = sources[k];
        const b2Fixture& fixture = *source.fixture;
        const b2Body& body = *fixture.GetBody();
        const b2Transform& xf = body.GetTransform();
        const b2Shape& shape = *fixture.GetShape();
        Staged& e = staged_.emplace_back();
        b2AABB box;
        if (body.IsEnabled())
            box = fixture.GetAABB(0);
        else
            shape.ComputeAABB(&box, xf, 0);
        e.shape.xf = xf;
        b2Vec2 centre;
        if (shape.GetType() == b2Shape::e_circle) {
            const auto& circle = static_cast<const b2CircleShape&>(shape);
            centre = b2Mul(xf, circle.m_p);
            e.shape.kind = Kind::Circle;
            e.shape.radius = circle.m_radius;
        } else {
            const auto& polygon = static_cast<const b2PolygonShape&>(shape);
            centre = b2Mul(xf, polygon.m_centroid);
            if (polygon.m_count == 4) {
                e.shape.kind = Kind::Box;
                std::copy_n(polygon.m_vertices, 4, e.shape.vertices);
                std::copy_n(polygon.m_normals, 4, e.shape.normals);
            } else {
                e.shape.kind = Kind::Other;
            }
        }
        e.lox = box.lowerBound.x;
        e.loy = box.lowerBound.y;
        e.hix = box.upperBound.x;
        e.hiy = box.upperBound.y;
        e.cx = centre.x;
        e.cy = centre.y;
        e.bits = source.layerBit;
        e.ref = {source.collider, source.fixture, source.id};
        e.shape.id = source.id;
        largestId = std::max(largestId, source.id);
        const float reachX = std::max(e.cx - e.lox, e.hix - e.cx),
                    reachY = std::max(e.cy - e.loy, e.hiy - e.cy);
        const float reach = std::max(reachX, reachY);
        e.extent = std::sqrt(reachX * reachX + reachY * reachY) * (1.0f + 1e-5f) + 1e-6f;
        const bool binnable = reach <= kMaxReach && std::abs(e.cx) <= kFarOut && std::abs(e.cy) <= kFarOut;
        e.cell = binnable ? 0 : kNone;
        if (!binnable) continue;
        ++binned;
        margin = std::max(margin, reach);
        minX = std::min(minX, e.cx);
        minY = std::min(minY, e.cy);
        maxX = std::max(maxX, e.cx);
        maxY = std::max(maxY, e.cy);
    }

    // About two entries to a cell, whatever the crowd: a circle's nearest few and a fan's
    // surroundings then take about as many cells and entries in a thin field as in a thick one.
    // The window of cells covers the centres, with no more cells than a few per entry.
    const float area = std::max((maxX - minX) * (maxY - minY), 1.0f);
    part.cell = binned > 0
                    ? std::clamp(kCellsPerSpacing * std::sqrt(area / static_cast<float>(binned)), 1.0f, 64.0f)
                    : 4.0f;
    part.nx = part.ny = 0;
    if (binned > 0) {
        const double limit = 4.0 * static_cast<double>(binned) + 64.0;
        for (;;) {
            part.inverse = 1.0f / part.cell;
            part.x0 = cellNumber(minX * part.inverse);
            part.y0 = cellNumber(minY * part.inverse);
            part.nx = cellNumber(maxX * part.inverse) - part.x0 + 1;
            part.ny = cellNumber(maxY * part.inverse) - part.y0 + 1;
            if (static_cast<double>(part.nx) * part.ny <= limit) break;
            part.cell *= 2.0f;
        }
    }
    // A little over the largest reach: the queries' cell ranges must take in every shape whose
    // box reaches into them, whatever the rounding of the reach.
    part.margin = margin * (1.0f + 1e-5f) + 1e-5f;

    // Counting sort by cell: rows of cells, then the overflow cell.
    const std::uint32_t cells = part.cells();
    if (part.start.capacity() < cells + 2) part.start.reserve(2 * (cells + 2));  // windows vary a little
    part.start.assign(cells + 2, 0);
    for (Staged& e : staged_) {
        e.cell = e.cell == kNone ? cells
                                 : static_cast<std::uint32_t>(part.row(e.cy) * part.nx + part.column(e.cx));
        ++part.start[e.cell + 1];
    }
    for (std::uint32_t c = 0; c <= cells; ++c) part.start[c + 1] += part.start[c];
    const std::size_t n = staged_.size();
    part.hot.resize(n);
    part.shapes.resize(n);
    part.refs.resize(n);
    if (!sources.empty() && slotOf_.size() <= largestId) {
        slotOf_.resize(largestId + 1, kNone);
        handleOf_.resize(largestId + 1);
    }
    // Fill each cell from its start; the starts end up one cell on, and are moved back after.
    for (Staged& e : staged_) {
        const std::uint32_t i = part.start[e.cell]++;
        part.hot[i] = {e.lox, e.loy, e.hix, e.hiy, e.cx, e.cy, e.extent, e.bits};
        part.shapes[i] = e.shape;
        part.refs[i] = e.ref;
        slotOf_[e.ref.id] = entry(index, i);
        Handle<Collider>& handle = handleOf_[e.ref.id];
        if (!handle.wasSet()) handle = Handle<Collider>(e.ref.collider);
    }
    for (std::uint32_t c = cells + 1; c > 0; --c) part.start[c] = part.start[c - 1];
    part.start[0] = 0;
    part.live = n;
}

void QueryGrid::forget(std::uint32_t id) {
    if (id < slotOf_.size() && slotOf_[id] != kNone) strike(slotOf_[id]);
    // It leaves the world: the next collider the table names here gets a handle of its own.
    if (id < handleOf_.size()) handleOf_[id].reset();
}

void QueryGrid::forgetStill(std::uint32_t id) {
    if (id < slotOf_.size() && slotOf_[id] != kNone && (slotOf_[id] >> 31) == kStill) strike(slotOf_[id]);
}

void QueryGrid::strike(std::uint32_t slot) {
    Part& part = parts_[slot >> 31];
    const std::uint32_t i = indexOf(slot);
    slotOf_[part.refs[i].id] = kNone;
    if (part.hot[i].bits == 0) return;
    part.hot[i].bits = 0;
    --part.live;
}

// ---- reading ----

// Each run of entries, row by row, whose cells take in the box with the part's margin round it;
// first the overflow cell.
template <class Visit>
void QueryGrid::forRows(const Part& part, float lox, float loy, float hix, float hiy, Visit visit) const {
    const std::uint32_t cells = part.cells();
    visit(part.start[cells], part.start[cells + 1]);
    if (cells == 0) return;
    const float m = part.margin;
    const int i0 = std::max(part.column(lox - m), 0), i1 = std::min(part.column(hix + m), part.nx - 1);
    const int j0 = std::max(part.row(loy - m), 0), j1 = std::min(part.row(hiy + m), part.ny - 1);
    if (i0 > i1) return;
    for (int j = j0; j <= j1; ++j) {
        const std::uint32_t row = static_cast<std::uint32_t>(j * part.nx);
        visit(part.start[row + i0], part.start[row + i1 + 1]);
    }
}

b2Fixture* QueryGrid::fixtureAt(std::uint32_t e) const {
    return partOf(e).refs[indexOf(e)].fixture;
}

Collider* QueryGrid::colliderAt(std::uint32_t e) const {
    return partOf(e).refs[indexOf(e)].collider;
}

bool QueryGrid::boxOf(std::uint32_t id, b2AABB& box) const {
    if (id >= slotOf_.size() || slotOf_[id] == kNone) return false;
    const Part& part = partOf(slotOf_[id]);
    const std::uint32_t i = indexOf(slotOf_[id]);
    box.lowerBound.Set(part.hot[i].lox, part.hot[i].loy);
    box.upperBound.Set(part.hot[i].hix, part.hot[i].hiy);
    return true;
}

void QueryGrid::overlapping(const b2AABB& box, std::vector<std::uint32_t>& out) const {
    out.clear();
    const float lox = box.lowerBound.x, loy = box.lowerBound.y, hix = box.upperBound.x,
                hiy = box.upperBound.y;
    for (const PartIndex p : {kStill, kMoving}) {
        const Part& part = parts_[p];
        forRows(part, lox, loy, hix, hiy, [&](std::uint32_t begin, std::uint32_t end) {
            for (std::uint32_t i = begin; i < end; ++i)
                if (part.hot[i].bits != 0 && boxesMeet(lox, loy, hix, hiy, part.hot[i].lox, part.hot[i].loy,
                                                       part.hot[i].hix, part.hot[i].hiy))
                    out.push_back(entry(p, i));
        });
    }
}

// ---- rays ----

bool QueryGrid::holds(std::uint32_t e, const b2Vec2& p) const {
    const Part& part = partOf(e);
    const std::uint32_t i = indexOf(e);
    const Shape& shape = part.shapes[i];
    if (shape.kind == Kind::Circle)
        return circleHolds(b2Vec2(part.hot[i].cx, part.hot[i].cy), shape.radius, p);
    return polygonHolds(polygonOf(part, i), shape.xf, p);
}

void QueryGrid::castFan(std::span<const Ray> rays, bool tight, Scratch& scratch) const {
    if (rays.empty()) return;
    const b2Vec2 origin = rays.front().start;
    b2AABB box{origin, origin};
    std::uint32_t mask = 0;
    for (const Ray& ray : rays) {
        box.lowerBound = b2Min(box.lowerBound, ray.end);
        box.upperBound = b2Max(box.upperBound, ray.end);
        mask |= ray.mask;
    }

    // What lies round the fan, within the reach Box2D's tree gives a shape, on a layer that some
    // ray of it asks for (each entry written, and counted only when it is one of them).
    const float lox = box.lowerBound.x - kLoose, loy = box.lowerBound.y - kLoose;
    const float hix = box.upperBound.x + kLoose, hiy = box.upperBound.y + kLoose;
    std::size_t n = 0;
    for (const PartIndex p : {kStill, kMoving}) {
        const Part& part = parts_[p];
        forRows(part, lox, loy, hix, hiy, [&](std::uint32_t begin, std::uint32_t end) {
            scratch.makeRoom(n + (end - begin));
            for (std::uint32_t i = begin; i < end; ++i) {
                const Part::Hot& hot = part.hot[i];
                scratch.lox[n] = hot.lox;
                scratch.loy[n] = hot.loy;
                scratch.hix[n] = hot.hix;
                scratch.hiy[n] = hot.hiy;
                scratch.bits[n] = hot.bits;
                scratch.entries[n] = entry(p, i);
                n += ((hot.bits & mask) != 0) &
                     boxesMeet(lox, loy, hix, hiy, hot.lox, hot.loy, hot.hix, hot.hiy);
            }
        });
    }
    scratch.candidates = n;
    // Their exact shapes are read next, for the origin and the rays: ask for them now.
    for (std::size_t j = 0; j < n; ++j) {
        const char* shape =
            reinterpret_cast<const char*>(&partOf(scratch.entries[j]).shapes[indexOf(scratch.entries[j])]);
        __builtin_prefetch(shape);
        __builtin_prefetch(shape + 64);
    }
    // Every ray of the fan starts at the origin: the colliders it lies in are found once, and
    // left out of the rays' tests.
    scratch.inside.clear();
    for (std::size_t j = 0; j < n; ++j)
        if (boxesMeet(origin.x - kLoose, origin.y - kLoose, origin.x + kLoose, origin.y + kLoose,
                      scratch.lox[j], scratch.loy[j], scratch.hix[j], scratch.hiy[j]) &&
            holds(scratch.entries[j], origin)) {
            scratch.inside.push_back(scratch.entries[j]);
            scratch.bits[j] = 0;
        }
    for (std::size_t first = 0; first < rays.size(); first += kFanChunk)
        castChunk(rays.subspan(first, std::min(kFanChunk, rays.size() - first)), tight, scratch);
}

// Up to kFanChunk rays of a fan: the candidates are walked once for all of them, each marked with
// the rays that pass near it; then each such pair is tested exactly.
void QueryGrid::castChunk(std::span<const Ray> rays, bool tight, Scratch& scratch) const {
    const std::size_t count = rays.size();
    // Each ray's box and slabs. Only what comes near a segment is tested exactly: with `tight`,
    // what meets its box, as the world's fans always tested; else what Box2D's tree would hand
    // over, and more. Of those, what the segment passes through (between the box's sides on both
    // axes), widened a little so that no rounding of where it meets a shape is lost.
    alignas(16) float sx0[kFanChunk], sy0[kFanChunk], sx1[kFanChunk], sy1[kFanChunk];
    alignas(16) float px[kFanChunk], py[kFanChunk], ix[kFanChunk], iy[kFanChunk], widen[kFanChunk];
    alignas(16) std::uint32_t masks[kFanChunk];
    const float pad = tight ? 0.0f : kLoose;
    auto inverse = [](float v) { return 1.0f / (std::abs(v) < 1e-20f ? std::copysign(1e-20f, v) : v); };
    for (std::size_t r = 0; r < count; ++r) {
        const Ray& ray = rays[r];
        sx0[r] = std::min(ray.start.x, ray.end.x) - pad;
        sy0[r] = std::min(ray.start.y, ray.end.y) - pad;
        sx1[r] = std::max(ray.start.x, ray.end.x) + pad;
        sy1[r] = std::max(ray.start.y, ray.end.y) + pad;
        px[r] = ray.start.x;
        py[r] = ray.start.y;
        ix[r] = inverse(ray.end.x - ray.start.x);
        iy[r] = inverse(ray.end.y - ray.start.y);
        widen[r] = 1e-3f + 1e-5f * (std::abs(ray.start.x) + std::abs(ray.start.y) + ray.span);
        masks[r] = ray.casts ? ray.mask : 0;
        scratch.hitsOf[r].clear();
    }
    // Four rays at a time, side by side; the rays that fill out the last four ask for no layer.
    const std::size_t groups = (count + 3) / 4;
    for (std::size_t r = count; r < groups * 4; ++r) {
        sx0[r] = sy0[r] = sx1[r] = sy1[r] = px[r] = py[r] = ix[r] = iy[r] = widen[r] = 0.0f;
        masks[r] = 0;
    }
    const std::size_t n = scratch.candidates;
    for (std::size_t j = 0; j < n; ++j) {
        const Floats4 lox = splat(scratch.lox[j]), loy = splat(scratch.loy[j]);
        const Floats4 hix = splat(scratch.hix[j]), hiy = splat(scratch.hiy[j]);
        const Ints4 bits = splatInt(static_cast<std::int32_t>(scratch.bits[j]));
        std::uint32_t near = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t r = 4 * g;
            const Floats4 w = load4(widen + r), x = load4(px + r), y = load4(py + r);
            const Floats4 xs = load4(ix + r), ys = load4(iy + r);
            const Floats4 x0 = (lox - w - x) * xs, x1 = (hix + w - x) * xs;
            const Floats4 y0 = (loy - w - y) * ys, y1 = (hiy + w - y) * ys;
            const Floats4 enter = greater(greater(lesser(x0, x1), lesser(y0, y1)), splat(0.0f));
            const Floats4 leave = lesser(lesser(greater(x0, x1), greater(y0, y1)), splat(1.0f));
            const Ints4 apart = (lox > load4(sx1 + r)) | (loy > load4(sy1 + r)) | (load4(sx0 + r) > hix) |
                                (load4(sy0 + r) > hiy);
            const Ints4 layers = (bits & loadInt4(masks + r)) != 0;
            const Ints4 meets = layers & ~apart & (enter <= leave);
            near |= (static_cast<std::uint32_t>(meets[0] & 1) | static_cast<std::uint32_t>(meets[1] & 2) |
                     static_cast<std::uint32_t>(meets[2] & 4) | static_cast<std::uint32_t>(meets[3] & 8))
                    << r;
        }
        scratch.nearRays[j] = near;
    }
    for (std::size_t j = 0; j < n; ++j) {
        for (std::uint32_t near = scratch.nearRays[j]; near != 0; near &= near - 1) {
            const std::size_t r = static_cast<std::size_t>(__builtin_ctz(near));
            const Ray& ray = rays[r];
            const std::uint32_t e = scratch.entries[j];
            const Part& part = partOf(e);
            const std::uint32_t i = indexOf(e);
            const Shape& shape = part.shapes[i];
            float fraction = 0.0f;
            b2Vec2 normal;
            const bool met =
                shape.kind == Kind::Circle
                    ? rayMeetsCircle(b2Vec2(part.hot[i].cx, part.hot[i].cy), shape.radius, ray.start, ray.end,
                                     fraction, normal)
                : shape.kind == Kind::Box
                    ? rayMeetsBox(shape.vertices, shape.normals, shape.xf, ray.start, ray.end, fraction,
                                  normal)
                    : rayMeetsPolygon(polygonOf(part, i), shape.xf, ray.start, ray.end, fraction, normal);
            if (met) scratch.hitsOf[r].push_back({fraction * ray.span, shape.id, e, fraction, normal});
        }
    }
    for (std::size_t r = 0; r < count; ++r) finish(rays[r], scratch.hitsOf[r], scratch);
}

// One ray's hits: with the colliders it starts in, nearest first, ties by number, into the
// caller's list.
void QueryGrid::finish(const Ray& ray, std::vector<Scratch::Hit>& hits, const Scratch& scratch) const {
    for (const std::uint32_t e : scratch.inside) {
        const Part& part = partOf(e);
        if (part.hot[indexOf(e)].bits & ray.mask)
            hits.push_back({0.0f, part.shapes[indexOf(e)].id, e, -1.0f, {}});
    }
    // A short insertion sort: a ray meets a handful.
    for (std::size_t k = 1; k < hits.size(); ++k) {
        const Scratch::Hit hit = hits[k];
        std::size_t j = k;
        for (; j > 0 && (hit.distance < hits[j - 1].distance ||
                         (hit.distance == hits[j - 1].distance && hit.id < hits[j - 1].id));
             --j)
            hits[j] = hits[j - 1];
        hits[j] = hit;
    }
    // A slot that already names the collider keeps its handle; one that a later slot of the old
    // list names takes that over (a hit that moved up the list): handles are copied, with their
    // counting, only for colliders new to the list.
    std::vector<RayHit>& out = *ray.hits;
    const std::size_t had = out.size();
    if (had < hits.size()) out.resize(hits.size());
    const Vec2 origin(ray.start.x, ray.start.y);
    for (std::size_t k = 0; k < hits.size(); ++k) {
        const Scratch::Hit& hit = hits[k];
        RayHit& to = out[k];
        const Handle<Collider>& handle = handleOf_[hit.id];
        if (!to.collider.sameAs(handle)) {
            std::size_t later = k + 1;
            while (later < had && !out[later].collider.sameAs(handle)) ++later;
            if (later < had)
                std::swap(to.collider, out[later].collider);
            else
                to.collider = handle;
        }
        if (hit.fraction < 0.0f) {  // it starts inside
            to.point = origin;
            to.normal = -ray.unit;
            to.fraction = 0.0f;
            to.distance = 0.0f;
        } else {
            const b2Vec2 point = (1.0f - hit.fraction) * ray.start + hit.fraction * ray.end;
            to.point = Vec2(point.x, point.y);
            to.normal = Vec2(hit.normal.x, hit.normal.y);
            to.fraction = hit.fraction;
            to.distance = hit.distance;
        }
    }
    out.resize(hits.size());
}

// ---- circles ----

QueryGrid::PolygonView QueryGrid::polygonOf(const Part& part, std::uint32_t i) {
    const Shape& shape = part.shapes[i];
    if (shape.kind == Kind::Box) return {shape.vertices, shape.normals, 4};
    const auto& polygon = static_cast<const b2PolygonShape&>(*part.refs[i].fixture->GetShape());
    return {polygon.m_vertices, polygon.m_normals, polygon.m_count};
}

void QueryGrid::findInCircle(b2Vec2 at, float radius, std::uint32_t mask, bool includeTriggers,
                             std::size_t slots, float& reach, Scratch& scratch) const {
    auto& found = scratch.found;
    found.clear();
    const float r = std::max(radius, 0.0f);
    const float lox = at.x - r, loy = at.y - r, hix = at.x + r, hiy = at.y + r;
    // Entry i at squared distance `distance` from the centre joins the candidates when it passes
    // the filter and its shape meets the circle.
    auto take = [&](const Part& part, std::uint32_t i, float distance) {
        const Part::Hot& hot = part.hot[i];
        if (!(hot.bits & mask) || !boxesMeet(lox, loy, hix, hiy, hot.lox, hot.loy, hot.hix, hot.hiy)) return;
        const Ref& ref = part.refs[i];
        if (!includeTriggers && ref.collider->isTrigger) return;
        // A shape that lies well inside the circle meets it; only the others are tested exactly.
        const float inner = r - hot.extent;
        const bool within = inner > 0.0f && distance <= inner * inner * (1.0f - 1e-5f);
        const Shape& shape = part.shapes[i];
        if (!within &&
            !(shape.kind == Kind::Circle ? circleMeetsCircle(b2Vec2(hot.cx, hot.cy), shape.radius, at, r)
                                         : circleMeetsPolygon(polygonOf(part, i), shape.xf, at, r)))
            return;
        found.push_back({distance, ref.id, ref.collider});
    };
    auto nearer = [](const Found& a, const Found& b) { return closer(a.distance, a.id, b); };
    // Keeps the nearest `slots` (when there are more) and gives the farthest of them; nothing
    // farther can be among the answer.
    auto settle = [&]() {
        if (found.size() < slots) return b2_maxFloat;
        std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(slots - 1), found.end(),
                         nearer);
        found.resize(slots);
        return found.back().distance;
    };
    auto distanceOf = [&](const Part::Hot& hot) { return b2DistanceSquared(at, b2Vec2(hot.cx, hot.cy)); };

    if (slots == 0) {
        for (const Part& part : parts_)
            forRows(part, lox, loy, hix, hiy, [&](std::uint32_t begin, std::uint32_t end) {
                for (std::uint32_t i = begin; i < end; ++i) take(part, i, distanceOf(part.hot[i]));
            });
        std::sort(found.begin(), found.end(), nearer);
        return;
    }

    // Last time the slots filled within a distance: the nearest lie within a little more of it
    // now, unless things moved far. When enough are found in that disc they are the answer.
    if (reach >= 0.0f && reach < b2_maxFloat) {
        const float within = std::sqrt(reach) + kReachSlack;
        const float withinSquared = within * within;
        for (const Part& part : parts_)
            forDisc(part, at, within, [&](std::uint32_t begin, std::uint32_t end) {
                // First which lie within, without a branch each; then those are taken.
                scratch.makeRoom(end - begin);
                std::size_t near = 0;
                for (std::uint32_t i = begin; i < end; ++i) {
                    const float distance = distanceOf(part.hot[i]);
                    scratch.entries[near] = i;
                    scratch.lox[near] = distance;
                    near += distance <= withinSquared;
                }
                for (std::size_t k = 0; k < near; ++k) take(part, scratch.entries[k], scratch.lox[k]);
            });
        if (found.size() < slots) found.clear();
    }
    if (found.empty()) {
        float worst = b2_maxFloat;
        auto consider = [&](const Part& part, std::uint32_t i) {
            const float distance = distanceOf(part.hot[i]);
            if (distance <= worst) take(part, i, distance);
            if (found.size() >= 2 * slots) worst = settle();
        };
        if (reach == b2_maxFloat) {
            // They did not fill last time: the whole circle is read, in runs of rows.
            for (const Part& part : parts_)
                forRows(part, lox, loy, hix, hiy, [&](std::uint32_t begin, std::uint32_t end) {
                    for (std::uint32_t i = begin; i < end; ++i) consider(part, i);
                });
        } else {
            for (const Part& part : parts_)
                ringsAround(part, at, r, consider, [&] { return worst = settle(); });
        }
    }
    // Nearest first: a handful are sorted in place, more are cut to the slots first.
    if (found.size() > 32) settle();
    for (std::size_t k = 1; k < found.size(); ++k) {
        const Found item = found[k];
        std::size_t j = k;
        for (; j > 0 && nearer(item, found[j - 1]); --j) found[j] = found[j - 1];
        found[j] = item;
    }
    if (found.size() > slots) found.resize(slots);
    reach = found.size() >= slots ? found.back().distance : b2_maxFloat;
}

// Each run of entries whose centres lie within `within` of `at`, row by row, each row cut to the
// disc's width there; first the overflow cell.
template <class Visit>
void QueryGrid::forDisc(const Part& part, b2Vec2 at, float within, Visit visit) const {
    const std::uint32_t cells = part.cells();
    visit(part.start[cells], part.start[cells + 1]);
    if (cells == 0) return;
    const int j0 = std::max(part.row(at.y - within), 0), j1 = std::min(part.row(at.y + within), part.ny - 1);
    // A little is taken off each row's distance from the centre for the rounding of where
    // centres were put.
    const float slack = 1e-3f * part.cell;
    for (int j = j0; j <= j1; ++j) {
        const float bottom = static_cast<float>(part.y0 + j) * part.cell;
        const float dy = std::max(std::max(bottom - at.y, at.y - (bottom + part.cell)) - slack, 0.0f);
        const float half = dy < within ? std::sqrt(within * within - dy * dy) : 0.0f;
        const int i0 = std::max(part.column(at.x - half), 0),
                  i1 = std::min(part.column(at.x + half), part.nx - 1);
        if (i0 > i1) continue;
        const std::uint32_t row = static_cast<std::uint32_t>(j * part.nx);
        visit(part.start[row + i0], part.start[row + i1 + 1]);
    }
}

// The cells round the centre ring by ring, nearest first, until every cell still to come lies
// farther out than `bound()` (the farthest of the slots, once they are full).
template <class Consider, class Bound>
void QueryGrid::ringsAround(const Part& part, b2Vec2 at, float r, Consider consider, Bound bound) const {
    const std::uint32_t cells = part.cells();
    for (std::uint32_t i = part.start[cells]; i < part.start[cells + 1]; ++i) consider(part, i);
    if (cells == 0) return;
    const float m = part.margin;
    const int ia = std::max(part.column(at.x - r - m), 0),
              ib = std::min(part.column(at.x + r + m), part.nx - 1);
    const int ja = std::max(part.row(at.y - r - m), 0), jb = std::min(part.row(at.y + r + m), part.ny - 1);
    if (ia > ib || ja > jb) return;
    const int ic = part.column(at.x), jc = part.row(at.y);
    // Every cell d rings out lies at least d - 1 cells and the centre's distance to the sides of
    // its own cell away; less a little for the rounding of where centres were put.
    const float left = static_cast<float>(part.x0 + ic) * part.cell;
    const float bottom = static_cast<float>(part.y0 + jc) * part.cell;
    const float side = std::min(std::min(at.x - left, left + part.cell - at.x),
                                std::min(at.y - bottom, bottom + part.cell - at.y));
    const float slack = 1e-5f * (std::abs(at.x) + std::abs(at.y) + r + part.cell) + 1e-5f;
    // Far out, where centres were put in clamped cells, the rings prove nothing: all are read.
    const bool ringsHold = std::abs(at.x) <= kFarOut && std::abs(at.y) <= kFarOut && r <= kFarOut;
    const float offset = ringsHold ? std::max(side, 0.0f) - slack : -b2_maxFloat;

    auto run = [&](int j, int from, int to) {
        from = std::max(from, ia);
        to = std::min(to, ib);
        if (j < ja || j > jb || from > to) return;
        const std::uint32_t row = static_cast<std::uint32_t>(j * part.nx);
        const std::uint32_t end = part.start[row + to + 1];
        for (std::uint32_t i = part.start[row + from]; i < end; ++i) consider(part, i);
    };
    const int first = std::max({0, ia - ic, ic - ib, ja - jc, jc - jb});
    const int last = std::max({ic - ia, ib - ic, jc - ja, jb - jc});
    for (int d = first; d <= last; ++d) {
        run(jc - d, ic - d, ic + d);
        if (d > 0) run(jc + d, ic - d, ic + d);
        for (int j = std::max(jc - d + 1, ja); j <= std::min(jc + d - 1, jb); ++j) {
            run(j, ic - d, ic - d);
            if (d > 0) run(j, ic + d, ic + d);
        }
        const float beyond = static_cast<float>(d) * part.cell + offset;
        if (beyond > 0.0f && beyond * beyond > bound() * (1.0f + 1e-5f)) return;
    }
}

}  // namespace platform
