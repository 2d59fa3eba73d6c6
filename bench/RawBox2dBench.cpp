// The first yardstick of the field benchmark: the same work as the engine's side as a plain
// program on Box2D would write it most simply (RawBox2dField.h builds the field). Each probe ray is
// one world ray cast that collects every hit, then sorted; the detection circle tests each
// candidate of the tree's box query exactly (Box2D's shape overlap) and sorts them all to keep the
// nearest slots. Named "Field/<case>/raw".
#include <algorithm>
#include <vector>

#include "RawBox2dField.h"

namespace {

using raw_field::toB2;

struct RayHits final : b2RayCastCallback {
    struct Hit {
        b2Fixture* fixture;
        b2Vec2 point, normal;
        float fraction;
    };
    std::vector<Hit> hits;
    std::uint32_t mask = 0;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        if (!(mask & raw_field::layerBitOf(*fixture))) return -1.0f;
        hits.push_back({fixture, point, normal, fraction});
        return 1.0f;
    }
};

struct Overlaps final : b2QueryCallback {
    b2CircleShape circle;
    b2Transform at;
    std::vector<std::pair<float, b2Fixture*>> found;
    bool ReportFixture(b2Fixture* fixture) override {
        if (b2TestOverlap(&circle, 0, fixture->GetShape(), 0, at, fixture->GetBody()->GetTransform()))
            found.emplace_back(b2DistanceSquared(at.p, fixture->GetBody()->GetPosition()), fixture);
        return true;
    }
};

struct PlainQueries {
    RayHits rays;
    Overlaps overlaps;
    std::size_t found = 0;

    PlainQueries() {
        overlaps.circle.m_radius = field::kDetectionRadius;
        rays.mask = (1u << field::kBlockLayer) | (1u << field::kEnemyLayer);
    }

    void detect(b2World& world, std::size_t, b2Vec2 centre) {
        overlaps.found.clear();
        overlaps.at.Set(centre, 0.0f);
        const b2Vec2 reach(field::kDetectionRadius, field::kDetectionRadius);
        world.QueryAABB(&overlaps, {centre - reach, centre + reach});
        std::sort(overlaps.found.begin(), overlaps.found.end());
        found = std::min<std::size_t>(overlaps.found.size(), field::kDetectionSlots);
        benchmark::DoNotOptimize(found);
    }

    void castFan(b2World& world, field::Point at, field::Point heading) {
        for (int probe = 0; probe < field::kProbes; ++probe) {
            const field::Point d = field::probeDirection(heading, probe);
            rays.hits.clear();
            world.RayCast(&rays, toB2(at),
                          toB2({at.x + d.x * field::kProbeLength, at.y + d.y * field::kProbeLength}));
            std::sort(rays.hits.begin(), rays.hits.end(),
                      [](const RayHits::Hit& a, const RayHits::Hit& b) { return a.fraction < b.fraction; });
            benchmark::DoNotOptimize(rays.hits.data());
        }
    }
};

[[maybe_unused]] const bool registered = [] {
    raw_field::registerAll<PlainQueries>("raw");
    return true;
}();

}  // namespace
