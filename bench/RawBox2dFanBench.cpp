// The second yardstick of the field benchmark: the same work as the first (RawBox2dBench.cpp, on
// the same Box2D world, RawBox2dField.h), written as well as a plain Box2D program can. Each enemy
// gathers its fan of rays with one tree query for the box round the fan, and casts each ray among
// what it gathered: the fixtures whose boxes meet the ray's own, with Box2D's exact ray test; the
// hits are sorted. Its detection circle asks the tree for the box of the circle's inner half
// first, and when the colliders whose centres lie there fill its slots those are the answer (any
// other lies farther out); else, and from then on only every 16th step until the inner half fills
// again, for the whole circle. The candidates are tested directly (the nearest point of a box, the
// distance of a circle) and only the nearest slots are sorted. Nothing is allocated once the
// buffers have grown. Named "Field/<case>/raw_fan".
//
// Tried and left: one tree query per enemy for the circle's whole box, which holds the fan too
// (slower by a tenth but for 1000 enemies, where it is level).
#include <algorithm>
#include <vector>

#include "RawBox2dField.h"

namespace {

using raw_field::toB2;

// Whether a fixture's shape overlaps the circle: the nearest point of a box (the field's boxes
// are squares round their bodies' centres), or the distance between circles.
bool overlapsCircle(const b2Fixture& fixture, b2Vec2 centre, float radius) {
    const b2Transform& xf = fixture.GetBody()->GetTransform();
    const b2Shape* shape = fixture.GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
        const auto& circle = *static_cast<const b2CircleShape*>(shape);
        const float reach = radius + circle.m_radius;
        return b2DistanceSquared(centre, b2Mul(xf, circle.m_p)) <= reach * reach;
    }
    const auto& polygon = *static_cast<const b2PolygonShape*>(shape);
    const b2Vec2 p = b2MulT(xf, centre);
    const b2Vec2 half = polygon.m_vertices[2];  // the upper corner of a box made by SetAsBox
    const b2Vec2 nearest(b2Clamp(p.x, -half.x, half.x), b2Clamp(p.y, -half.y, half.y));
    return b2DistanceSquared(p, nearest) <= radius * radius;
}

struct Gathered final : b2QueryCallback {
    std::vector<b2Fixture*> fixtures;
    bool ReportFixture(b2Fixture* fixture) override {
        fixtures.push_back(fixture);
        return true;
    }
};

struct FanQueries {
    struct Hit {
        b2Fixture* fixture;
        b2Vec2 point, normal;
        float fraction;
    };
    Gathered gathered;
    std::vector<std::pair<float, b2Fixture*>> found;
    std::vector<Hit> hits;
    std::vector<char> innerHalfFills;  // by enemy: its circle's inner half filled its slots last time
    std::size_t nearest = 0;
    int steps = 0;
    const std::uint32_t mask = (1u << field::kBlockLayer) | (1u << field::kEnemyLayer);

    FanQueries() {
        gathered.fixtures.reserve(256);
        found.reserve(256);
        hits.reserve(64);
        innerHalfFills.reserve(1024);
    }

    void detect(b2World& world, std::size_t enemy, b2Vec2 centre) {
        if (enemy == 0) ++steps;
        if (innerHalfFills.size() <= enemy) innerHalfFills.resize(enemy + 1, 1);
        const float r = field::kDetectionRadius;
        const bool tryInner = innerHalfFills[enemy] || steps % 16 == 0;
        if (tryInner) gather(world, centre, 0.5f * r);
        innerHalfFills[enemy] = tryInner && found.size() >= field::kDetectionSlots;
        if (!innerHalfFills[enemy]) gather(world, centre, r);
        nearest = std::min<std::size_t>(found.size(), field::kDetectionSlots);
        std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(nearest), found.end());
        std::sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(nearest));
        benchmark::DoNotOptimize(found.data());
    }

    // The colliders overlapping the circle whose centres lie within `within` of its centre.
    void gather(b2World& world, b2Vec2 centre, float within) {
        gathered.fixtures.clear();
        const b2Vec2 reach(within, within);
        world.QueryAABB(&gathered, {centre - reach, centre + reach});
        found.clear();
        for (b2Fixture* fixture : gathered.fixtures) {
            if (!overlapsCircle(*fixture, centre, field::kDetectionRadius)) continue;
            const float distance = b2DistanceSquared(centre, fixture->GetBody()->GetPosition());
            if (distance <= within * within) found.emplace_back(distance, fixture);
        }
    }

    void castFan(b2World& world, field::Point at, field::Point heading) {
        b2RayCastInput rays[field::kProbes];
        b2AABB fan{toB2(at), toB2(at)};
        for (int probe = 0; probe < field::kProbes; ++probe) {
            const field::Point d = field::probeDirection(heading, probe);
            rays[probe] = {toB2(at),
                           toB2({at.x + d.x * field::kProbeLength, at.y + d.y * field::kProbeLength}), 1.0f};
            fan.lowerBound = b2Min(fan.lowerBound, rays[probe].p2);
            fan.upperBound = b2Max(fan.upperBound, rays[probe].p2);
        }
        gathered.fixtures.clear();
        world.QueryAABB(&gathered, fan);
        for (const b2RayCastInput& input : rays) {
            b2AABB box;
            box.lowerBound = b2Min(input.p1, input.p2);
            box.upperBound = b2Max(input.p1, input.p2);
            hits.clear();
            for (b2Fixture* fixture : gathered.fixtures) {
                b2RayCastOutput output;
                if ((mask & raw_field::layerBitOf(*fixture)) && b2TestOverlap(box, fixture->GetAABB(0)) &&
                    fixture->RayCast(&output, input, 0))
                    hits.push_back({fixture, (1.0f - output.fraction) * input.p1 + output.fraction * input.p2,
                                    output.normal, output.fraction});
            }
            std::sort(hits.begin(), hits.end(),
                      [](const Hit& a, const Hit& b) { return a.fraction < b.fraction; });
            benchmark::DoNotOptimize(hits.data());
        }
    }
};

[[maybe_unused]] const bool registered = [] {
    raw_field::registerAll<FanQueries>("raw_fan");
    return true;
}();

}  // namespace
