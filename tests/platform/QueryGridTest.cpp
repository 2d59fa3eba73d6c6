// The world's grid of its colliders answers every ray and circle exactly as Box2D's tree does:
// the same colliders in the same order, with the same points, normals and distances to the bit.
// Asked of one world both ways (the grid switched off and on between the askings) while its
// colliders move, turn, leave, come, change layer and stop or start being triggers, with shapes
// chosen to be awkward: turned and scaled boxes, boxes too large for a cell, colliders far out,
// twins in one place (a tie that only the order of their numbers breaks), colliders on rigid
// bodies, rays that start inside shapes or have no length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::TestGame;

namespace {

// Moves and turns its object by the transform on each physics step.
struct Drift final : Component {
    QUORVANE_COMPONENT(Drift)
    Vec2 velocity{0.0f};
    float spin = 0.0f;  // degrees a second
    void onPhysicsStep(float dt) override {
        object().localPosition += Vec3(velocity * dt, 0.0f);
        object().localRotation = angleAxis(spin * dt, Vec3(0, 0, 1)) * object().localRotation;
    }
};

struct RayQuestion {
    Vec2 origin, direction;
    float distance;
    LayerMask mask;
};
struct CircleQuestion {
    Vec2 centre;
    float radius;
    QueryFilter filter;
    int slots;  // 0: every collider (findAllInCircle)
};

float pick(std::initializer_list<float> values) {
    const int i = Random::range(0, static_cast<int>(values.size()) - 1);
    return *(values.begin() + i);
}

LayerMask someMask() {
    const float which = pick({0, 1, 2, 3, 4});
    if (which == 0) return LayerMask::all();
    if (which == 1) return LayerMask::of(1);
    if (which == 2) return LayerMask{(1u << 2) | (1u << 3)};
    if (which == 3) return LayerMask{};
    return LayerMask{~(1u << 1)};
}

SceneObject& place(Scene& s, Vec2 at, float degrees, int layer) {
    SceneObject& o = s.createObject("c");
    o.localPosition = Vec3(at, 0.0f);
    o.localRotation = angleAxis(degrees, Vec3(0, 0, 1));
    o.setLayer(layer);
    return o;
}

void addShape(SceneObject& o, bool large) {
    if (Random::range(0, 2) == 0) {
        auto& circle = o.addComponent<CircleCollider>();
        circle.radius = large ? Random::range(5.0f, 12.0f) : Random::range(0.05f, 1.5f);
        circle.isTrigger = Random::range(0, 3) != 0;
    } else {
        auto& box = o.addComponent<BoxCollider>();
        box.size = large ? Vec2(Random::range(10.0f, 30.0f), Random::range(0.5f, 4.0f))
                         : Vec2(Random::range(0.1f, 3.0f), Random::range(0.1f, 3.0f));
        box.offset = Random::range(0, 3) == 0 ? Vec2(Random::range(-1.0f, 1.0f), Random::range(-1.0f, 1.0f))
                                              : Vec2(0.0f);
        box.isTrigger = Random::range(0, 3) != 0;
    }
}

Vec2 anywhere() {
    return {Random::range(-40.0f, 40.0f), Random::range(-40.0f, 40.0f)};
}

void buildAwkwardWorld(Scene& s) {
    for (int i = 0; i < 400; ++i) {
        SceneObject& o = place(s, anywhere(), Random::range(0.0f, 360.0f), Random::range(0, 4));
        addShape(o, i % 40 == 0);
        if (i % 3 == 0) {
            auto& drift = o.addComponent<Drift>();
            drift.velocity = {Random::range(-8.0f, 8.0f), Random::range(-8.0f, 8.0f)};
            drift.spin = Random::range(-90.0f, 90.0f);
        }
    }
    // Twins: the same shape in the same place.
    for (int i = 0; i < 10; ++i) {
        const Vec2 at = anywhere();
        for (int twin = 0; twin < 2; ++twin) {
            auto& box = place(s, at, 0.0f, 2).addComponent<BoxCollider>();
            box.isTrigger = true;
        }
    }
    // Far out, beyond where the grid keeps cells.
    for (const Vec2 at : {Vec2(5e5f, 3.0f), Vec2(-3e6f, -2e6f), Vec2(2e6f, 1e6f)}) {
        auto& circle = place(s, at, 0.0f, 1).addComponent<CircleCollider>();
        circle.radius = 2.0f;
        circle.isTrigger = true;
    }
    // Children of a turned and scaled parent, and colliders on rigid bodies.
    SceneObject& parent = place(s, {5, -5}, 30.0f, 1);
    parent.localScale = Vec3(1.5f, 0.5f, 1.0f);
    for (int i = 0; i < 5; ++i) {
        SceneObject& child = parent.createChild("child");
        child.localPosition = Vec3(static_cast<float>(i) * 1.5f - 3.0f, 1.0f, 0.0f);
        child.setLayer(2);
        addShape(child, false);
    }
    for (const BodyType type : {BodyType::Dynamic, BodyType::Kinematic}) {
        SceneObject& body = place(s, anywhere(), 10.0f, 3);
        auto& rb = body.addComponent<Rigidbody>();
        rb.bodyType = type;
        rb.gravityScale = 0.0f;
        rb.setVelocity({Random::range(-3.0f, 3.0f), Random::range(-3.0f, 3.0f)});
        rb.setAngularVelocity(20.0f);
        addShape(body, false);
        for (int i = 0; i < 3; ++i) {
            SceneObject& part = body.createChild("part");
            part.localPosition = Vec3(static_cast<float>(i) - 1.0f, 0.7f, 0.0f);
            part.setLayer(3);
            addShape(part, false);
        }
    }
}

// One kind of change at a time, so that none hides behind the grid being built all again: some
// colliders leave (switched off, or their objects destroyed); some change layer; some stop or start
// being triggers (asked before the next step brings that to their fixtures); some are switched on
// again or are new, and some still ones set off.
void stir(Scene& s, std::vector<SceneObject*>& roots, int kind) {
    std::vector<SceneObject*> kept;
    for (SceneObject* o : roots) {
        Collider* c = o->findComponent<Collider>();
        const bool picked = Random::range(0, 15) == 0;
        if (picked && kind == 0 && Random::range(0, 2) == 0) {
            o->destroy();
            continue;
        }
        kept.push_back(o);
        if (!picked || !c) continue;
        switch (kind) {
            case 0:
                c->setEnabled(false);
                break;
            case 1:
                o->setLayer((o->layer() + 1) % 4);
                break;
            case 2:
                c->isTrigger = !c->isTrigger;
                break;
            default:
                if (!c->enabled()) c->setEnabled(true);
                if (!o->findComponent<Drift>() && Random::range(0, 1) == 0)
                    o->addComponent<Drift>().velocity = {Random::range(-5.0f, 5.0f),
                                                         Random::range(-5.0f, 5.0f)};
                break;
        }
    }
    roots.swap(kept);
    if (kind == 3)
        for (int i = 0; i < 5; ++i) {
            SceneObject& o = place(s, anywhere(), Random::range(0.0f, 360.0f), Random::range(0, 4));
            addShape(o, false);
            roots.push_back(&o);
        }
}

std::vector<RayQuestion> rayQuestions(const std::vector<SceneObject*>& roots) {
    std::vector<RayQuestion> asked;
    for (int i = 0; i < 300; ++i) {
        RayQuestion q;
        // A third start at a collider's object, so inside its shape.
        q.origin =
            i % 3 == 0
                ? Vec2(roots[static_cast<std::size_t>(Random::range(0, static_cast<int>(roots.size()) - 1))]
                           ->position())
                : anywhere();
        const float angle = Random::range(0.0f, 6.2831853f);
        q.direction =
            i % 17 == 0 ? Vec2(0.0f) : Vec2(std::cos(angle), std::sin(angle)) * pick({1.0f, 0.5f, -1.5f});
        q.distance = pick({5.0f, 0.0f, -4.0f, 30.0f, 1e7f, std::numeric_limits<float>::quiet_NaN()});
        q.mask = someMask();
        asked.push_back(q);
    }
    return asked;
}

std::vector<CircleQuestion> circleQuestions() {
    std::vector<CircleQuestion> asked;
    for (int i = 0; i < 200; ++i) {
        CircleQuestion q;
        q.centre = anywhere();
        q.radius = pick({0.0f, 0.5f, 3.0f, 12.0f, 40.0f, -1.0f});
        q.filter.layerMask = someMask();
        q.filter.includeTriggers = Random::range(0, 3) != 0;
        q.slots = static_cast<int>(pick({0, 1, 4, 10, 64}));
        asked.push_back(q);
    }
    return asked;
}

struct Answers {
    std::vector<std::vector<RayHit>> rays;
    std::vector<std::vector<Handle<Collider>>> circles;
};

Answers ask(PhysicsWorld& physics, const std::vector<RayQuestion>& rays,
            const std::vector<CircleQuestion>& circles) {
    Answers a;
    for (const RayQuestion& q : rays) {
        std::vector<RayHit>& hits = a.rays.emplace_back();
        physics.castRay(q.origin, q.direction, q.distance, q.mask, hits);
    }
    for (const CircleQuestion& q : circles) {
        std::vector<Handle<Collider>>& found = a.circles.emplace_back();
        if (q.slots == 0) {
            physics.findAllInCircle(q.centre, q.radius, found, q.filter.layerMask);
        } else {
            found.resize(static_cast<std::size_t>(q.slots));
            found.resize(static_cast<std::size_t>(physics.findInCircle(q.centre, q.radius, q.filter, found)));
        }
    }
    return a;
}

bool sameBits(const RayHit& a, const RayHit& b) {
    return a.collider == b.collider && std::memcmp(&a.point, &b.point, sizeof a.point) == 0 &&
           std::memcmp(&a.normal, &b.normal, sizeof a.normal) == 0 &&
           std::memcmp(&a.fraction, &b.fraction, sizeof a.fraction) == 0 &&
           std::memcmp(&a.distance, &b.distance, sizeof a.distance) == 0;
}

}  // namespace

TEST(QueryGrid, AnswersEveryRayAndCircleAsBox2DsTreeWhileTheWorldChanges) {
    TestGame game;
    Random::seed(7);
    game.build(buildAwkwardWorld);
    std::vector<SceneObject*> roots;
    for (std::size_t i = 0; i < game.scene().rootCount(); ++i) roots.push_back(&game.scene().root(i));
    PhysicsWorld& physics = game.scene().system<platform::PhysicsWorld>();
    long long hits = 0, found = 0, inside = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        game.physicsSteps(1 + round % 3);
        stir(game.scene(), roots, round % 4);  // between steps: the queries below see it at once
        const std::vector<RayQuestion> rays = rayQuestions(roots);
        const std::vector<CircleQuestion> circles = circleQuestions();
        ASSERT_TRUE(physics.queryGrid());
        const Answers grid = ask(physics, rays, circles);
        physics.setQueryGrid(false);
        const Answers tree = ask(physics, rays, circles);
        physics.setQueryGrid(true);
        for (std::size_t i = 0; i < rays.size(); ++i) {
            ASSERT_EQ(grid.rays[i].size(), tree.rays[i].size()) << "ray " << i;
            for (std::size_t k = 0; k < tree.rays[i].size(); ++k) {
                EXPECT_TRUE(sameBits(grid.rays[i][k], tree.rays[i][k])) << "ray " << i << ", hit " << k;
                inside += tree.rays[i][k].distance == 0.0f;
            }
            hits += static_cast<long long>(tree.rays[i].size());
        }
        for (std::size_t i = 0; i < circles.size(); ++i) {
            EXPECT_EQ(grid.circles[i], tree.circles[i]) << "circle " << i;
            found += static_cast<long long>(tree.circles[i].size());
        }
    }
    EXPECT_GT(hits, 2000);
    EXPECT_GT(inside, 200);
    EXPECT_GT(found, 5000);
}

// A hit list kept from step to step, as a ship keeps its probes' lists, names exactly what a fresh
// list is told while the colliders along the ray overtake one another, leave it and come back:
// the slots that move up the list take their handles along rather than copying them.
TEST(QueryGrid, AHitListKeptFromStepToStepNamesWhatAFreshOneIsTold) {
    TestGame game;
    Vec2 passerStart{9.0f, 0.0f};
    game.build([&](Scene& s) {
        for (const float x : {2.0f, 4.0f, 6.0f}) place(s, {x, 0.0f}, 0.0f, 1).addComponent<BoxCollider>();
        SceneObject& passer = place(s, passerStart, 45.0f, 1);  // overtakes all three on its way back
        passer.addComponent<BoxCollider>();
        passer.addComponent<Drift>().velocity = {-20.0f, 0.0f};
        SceneObject& crosser = place(s, {5.0f, -3.0f}, 0.0f, 1);  // crosses the ray and leaves it
        crosser.addComponent<CircleCollider>().radius = 0.5f;
        crosser.addComponent<Drift>().velocity = {0.0f, 10.0f};
    });
    PhysicsWorld& physics = game.scene().system<platform::PhysicsWorld>();
    std::vector<RayHit> kept;
    std::vector<std::size_t> sizes;
    bool overtaken = false;
    Collider* firstBefore = nullptr;
    for (int step = 0; step < 30; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        game.physicsSteps(1);
        std::vector<RayHit> fresh;
        physics.castRay({0.0f, 0.0f}, {1.0f, 0.0f}, 12.0f, LayerMask::all(), fresh);
        physics.castRay({0.0f, 0.0f}, {1.0f, 0.0f}, 12.0f, LayerMask::all(), kept);
        ASSERT_EQ(kept.size(), fresh.size());
        for (std::size_t k = 0; k < fresh.size(); ++k) {
            EXPECT_TRUE(sameBits(kept[k], fresh[k])) << "hit " << k;
            EXPECT_TRUE(kept[k].collider.sameAs(fresh[k].collider)) << "hit " << k;
        }
        if (!fresh.empty()) {
            overtaken |= firstBefore && fresh.front().collider.get() != firstBefore;
            firstBefore = fresh.front().collider.get();
        }
        sizes.push_back(fresh.size());
    }
    // The world did what the list had to follow: the nearest changed, and hits came and went.
    EXPECT_TRUE(overtaken);
    EXPECT_NE(*std::min_element(sizes.begin(), sizes.end()), *std::max_element(sizes.begin(), sizes.end()));
}
