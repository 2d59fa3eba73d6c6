/*
 * Runs small scenes through the physics world and checks the contacts, body motion and query
 * results that come out. A test builds its objects in TestGame::build, advances the world with
 * physicsSteps and then reads positions, contact logs or queries. The expected numbers rest on a
 * step of 1/50 second, so a speed of 5 covers 0.1 units a step. Some tests ask queries from inside
 * a step through a probe component, because the answers there differ from those between steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestGame.h"

using namespace platform;
using testing_support::allocationCount;
using testing_support::TestGame;

namespace {

// Records every trigger contact its object hears.
struct ContactLog final : Component {
    QUORVANE_COMPONENT(ContactLog)
    std::vector<Collider*> others;
    int nulls = 0;
    void onTriggerContact(Collider* other) override {
        // A null is stored as well, so the size of the list is the number of contacts heard.
        // Entries serve to compare identity; the collider behind one may be destroyed later.
        others.push_back(other);
        if (!other) ++nulls;
    }
};

// Moves its object by the transform on each physics step, the way projectiles and enemies fly.
struct TransformMover final : Component {
    QUORVANE_COMPONENT(TransformMover)
    Vec2 velocity{0.0f};
    // The position is written straight to the transform, with no velocity on any body, so the
    // physics world has to notice the motion by itself.
    void onPhysicsStep(float dt) override { object().localPosition += Vec3(velocity * dt, 0.0f); }
};

// Destroys the object named `victim` when its object touches it.
struct Destroyer final : Component {
    QUORVANE_COMPONENT(Destroyer)
    void onTriggerContact(Collider* other) override {
        // The null check matters: a collider destroyed earlier in the same step reaches this hook
        // as null.
        if (other && other->object().name == "victim") other->object().destroy();
    }
};

// The log is added here, before any component a test adds afterwards. The destroyed-victim test
// relies on this order, as its log must hear the contact before the Destroyer acts.
SceneObject& boxAt(Scene& s, const char* name, Vec2 at, bool trigger, Vec2 size = {1, 1}) {
    SceneObject& o = s.createObject(name);
    o.localPosition = Vec3(at, 0.0f);
    auto& box = o.addComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    o.addComponent<ContactLog>();
    return o;
}

SceneObject& circleAt(Scene& s, const char* name, Vec2 at, bool trigger, float radius = 0.25f) {
    SceneObject& o = s.createObject(name);
    o.localPosition = Vec3(at, 0.0f);
    auto& circle = o.addComponent<CircleCollider>();
    circle.radius = radius;
    circle.isTrigger = trigger;
    o.addComponent<ContactLog>();
    return o;
}

// The object must carry a ContactLog, since the result of the lookup is used without a check.
int contactsOf(const SceneObject& o) {
    return static_cast<int>(o.findComponent<ContactLog>()->others.size());
}

}  // namespace

// ---- contacts between objects of every kind of motion ----

enum class Motion { Transform, DynamicVelocity, KinematicVelocity };

// One way for two objects to meet. The target is a still box at the origin, and in each case below
// at least one side is a trigger, as two solid colliders make no trigger contact.
struct PairCase {
    const char* name;
    Motion moverMotion;
    bool moverIsCircle;
    bool moverTrigger;
    bool targetTrigger;
};

class TriggerPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(TriggerPairs, MeetOnceWhenTheyBeginToOverlapAndOnceMoreAfterLeavingAndComingBack) {
    const PairCase& c = GetParam();
    TestGame game;
    SceneObject* mover = nullptr;
    SceneObject* target = nullptr;
    game.build([&](Scene& s) {
        mover = c.moverIsCircle ? &circleAt(s, "mover", {-3, 0}, c.moverTrigger)
                                : &boxAt(s, "mover", {-3, 0}, c.moverTrigger);
        target = &boxAt(s, "target", {0, 0}, c.targetTrigger);
        // A transform mover gets no Rigidbody, while the other two kinds are carried by their
        // body's velocity. All move at 5 units a second, so the step counts below fit every case.
        if (c.moverMotion == Motion::Transform) {
            mover->addComponent<TransformMover>().velocity = {5, 0};
        } else {
            auto& rb = mover->addComponent<Rigidbody>();
            rb.bodyType = c.moverMotion == Motion::DynamicVelocity ? BodyType::Dynamic : BodyType::Kinematic;
            rb.setVelocity({5, 0});
        }
    });

    game.physicsSteps(10);  // 1 unit short of touching
    EXPECT_EQ(contactsOf(*mover), 0);
    // After 45 steps in all the mover stands at -3 + 4.5 = 1.5. The left edge of a box mover is
    // then at 1.0, clear of the target's right edge at 0.5, so the overlap has ended.
    game.physicsSteps(35);  // through the target and out: one contact for the whole overlap
    EXPECT_EQ(contactsOf(*mover), 1);
    ASSERT_EQ(contactsOf(*target), 1);
    // The contact is delivered to both sides, each hearing of the other's collider.
    EXPECT_EQ(target->findComponent<ContactLog>()->others[0], mover->findComponent<Collider>());
    EXPECT_EQ(mover->findComponent<ContactLog>()->others[0], target->findComponent<Collider>());

    // Placing the mover does not change its velocity, so the same 45 steps carry it through the
    // target again. The second contact counts because the first overlap had ended.
    mover->setPosition({-3, 0, 0});  // placed back by the game, it comes through again
    game.physicsSteps(45);
    EXPECT_EQ(contactsOf(*mover), 2);
    EXPECT_EQ(contactsOf(*target), 2);
}

// The last argument turns the case's name into part of the test's name, so a new case needs a
// unique name made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TriggerPairs,
    ::testing::Values(PairCase{"ProjectileAgainstEnemyShip", Motion::Transform, true, true, false},
                      PairCase{"EnemyShipAgainstBlock", Motion::Transform, false, false, true},
                      PairCase{"ShipAgainstBlock", Motion::DynamicVelocity, false, false, true},
                      PairCase{"TriggerShipAgainstSolidBlock", Motion::DynamicVelocity, false, true, false},
                      PairCase{"KinematicBodyAgainstBlock", Motion::KinematicVelocity, false, false, true},
                      PairCase{"TwoTriggers", Motion::Transform, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsContacts, TwoSolidCollidersMakeNoTriggerContact) {
    TestGame game;
    SceneObject* a = nullptr;
    game.build([&](Scene& s) {
        // The boxes are 1 wide and 0.5 apart, so they do overlap; the missing trigger flag is what
        // keeps the logs empty.
        a = &boxAt(s, "a", {0, 0}, false);
        boxAt(s, "b", {0.5f, 0}, false);
    });
    game.physicsSteps(3);
    EXPECT_EQ(contactsOf(*a), 0);
}

TEST(PhysicsContacts, DisabledCollidersInactiveObjectsAndRemovedComponentsMakeNoContacts) {
    struct Case {
        const char* name;
        void (*switchOff)(SceneObject&);
    };
    const Case cases[] = {
        {"disabled collider", [](SceneObject& o) { o.findComponent<Collider>()->setEnabled(false); }},
        {"inactive object", [](SceneObject& o) { o.setSwitchedOn(false); }},
        {"removed collider", [](SceneObject& o) { o.findComponent<Collider>()->destroy(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame game;
        SceneObject* off = nullptr;
        SceneObject* witness = nullptr;
        game.build([&](Scene& s) {
            off = &circleAt(s, "off", {0, 0}, true);
            witness = &boxAt(s, "witness", {3, 0}, false);
        });
        // This step runs with the circle on and the witness 3 units away. What follows therefore
        // tests the removal of a collider already in the world, not one that never joined.
        game.physicsSteps(1);
        c.switchOff(*off);
        witness->setPosition({0, 0, 0});
        game.physicsSteps(5);
        // The witness now stands where the circle was. A contact here would mean that the world
        // still holds the collider that was switched off.
        EXPECT_EQ(contactsOf(*witness), 0);
        std::vector<Handle<Collider>> left;
        EXPECT_EQ(game.scene().system<platform::PhysicsWorld>().findAllInCircle({0, 0}, 1.0f, left), 1)
            << "only the witness is in the world";
    }
}

TEST(PhysicsContacts, SwitchedBackOnWhileOverlappingBeginsAnewContact) {
    TestGame game;
    SceneObject* bullet = nullptr;
    SceneObject* ship = nullptr;
    game.build([&](Scene& s) {
        bullet = &circleAt(s, "bullet", {0, 0}, true);
        ship = &boxAt(s, "ship", {0, 0}, false);
    });
    game.physicsSteps(2);
    // Two steps of unbroken overlap give a single contact.
    EXPECT_EQ(contactsOf(*ship), 1);
    bullet->setSwitchedOn(false);  // back to the pool and out again before any step ran
    bullet->setSwitchedOn(true);
    game.physicsSteps(2);
    // No step saw the objects apart, yet the contact must be new. If the old overlap were
    // remembered across the switch, a reused bullet would hit nothing when it reappears on its
    // target.
    EXPECT_EQ(contactsOf(*ship), 2);
}

TEST(PhysicsContacts, ColliderDestroyedEarlierInTheSameStepReachesLaterHooksAsNone) {
    TestGame game;
    SceneObject* bomb = nullptr;
    SceneObject* bystander = nullptr;
    game.build([&](Scene& s) {
        bomb = &circleAt(s, "bomb", {0, 0}, true);  // first collider: its pair is delivered first
        // Three colliders share one spot. The bomb's contact with the victim destroys it, while
        // the contact between victim and bystander is still to be delivered in the same step.
        bomb->addComponent<Destroyer>();
        boxAt(s, "victim", {0, 0}, false);
        bystander = &circleAt(s, "bystander", {0, 0}, true);
    });
    game.physicsSteps(1);
    // The bomb's own log ran before its Destroyer and still saw the victim.
    ASSERT_EQ(contactsOf(*bomb), 2);  // the victim and the bystander
    EXPECT_EQ(bomb->findComponent<ContactLog>()->nulls, 0);
    const ContactLog& seen = *bystander->findComponent<ContactLog>();
    ASSERT_EQ(seen.others.size(), 2u);  // the bomb, and the victim that no longer exists
    // The contact with the victim is still delivered, with null in place of the collider. Every
    // trigger hook therefore has to check its argument.
    EXPECT_EQ(seen.nulls, 1);
}

TEST(PhysicsContacts, ColliderOnAChildAlsoReachesTheRigidBodysObject) {
    TestGame game;
    SceneObject* ship = nullptr;
    SceneObject* wing = nullptr;
    SceneObject* coin = nullptr;
    game.build([&](Scene& s) {
        ship = &s.createObject("ship");
        // The ship has a body but no collider of its own, so its one contact can only come from
        // the wing's collider.
        ship->addComponent<Rigidbody>();
        ship->addComponent<ContactLog>();
        wing = &s.createObject("wing", ship);
        wing->localPosition = {2, 0, 0};
        wing->addComponent<BoxCollider>();
        wing->addComponent<ContactLog>();
        coin = &circleAt(s, "coin", {2, 0}, true);
    });
    game.physicsSteps(1);
    EXPECT_EQ(contactsOf(*ship), 1);
    EXPECT_EQ(contactsOf(*wing), 1);
    EXPECT_EQ(contactsOf(*coin), 1);
    // The wing has no Rigidbody itself; its collider finds the one on its parent.
    EXPECT_EQ(wing->findComponent<Collider>()->attachedRigidbody(), ship->findComponent<Rigidbody>());
}

// ---- bodies ----

TEST(PhysicsBodies, DynamicBodyWritesItsMotionBackAndFollowsTheGamesPlacement) {
    TestGame game;
    SceneObject* ship = nullptr;
    game.build([&](Scene& s) {
        ship = &s.createObject("ship");
        ship->addComponent<BoxCollider>();
        ship->addComponent<Rigidbody>();
    });
    auto& rb = *ship->findComponent<Rigidbody>();
    // With angular drag the turn would slow down and end short of the 90 degrees expected below.
    rb.angularDrag = 0.0f;
    game.physicsSteps(10);
    EXPECT_EQ(ship->position(), Vec3(0.0f)) << "no gravity in a top-down world";

    rb.setVelocity({2, 0});
    rb.setAngularVelocity(90);
    // Fifty steps are one second, so the body moves 2 units and turns 90 degrees.
    game.physicsSteps(50);
    EXPECT_NEAR(ship->position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(ship->position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(signedAngle({0, 1}, Vec2(ship->up())), 90.0f, 0.1f);

    // The game's placement must win over the position the body had reached. The velocities are
    // cleared so that the three steps would show any pull back to the old place.
    ship->setPosition({10, 10, 0});
    rb.setVelocity({0, 0});
    rb.setAngularVelocity(0);
    game.physicsSteps(3);
    EXPECT_NEAR(ship->position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(ship->position().y, 10.0f, 1e-4f);
    EXPECT_EQ(rb.velocity(), Vec2(0.0f));
}

// ---- queries ----

TEST(PhysicsQueries, RayReportsEveryColliderAlongItNearestFirstAndKeepsToItsMask) {
    TestGame game;
    SceneObject *near = nullptr, *far = nullptr, *masked = nullptr, *self = nullptr;
    game.build([&](Scene& s) {
        // The far box is created before the near one, so the order of the hits cannot come from
        // the order of creation. The near box is a trigger, which shows that rays report triggers
        // too.
        far = &boxAt(s, "far", {6, 0}, false);
        near = &boxAt(s, "near", {2, 0}, true);
        masked = &boxAt(s, "masked", {4, 0}, false);
        masked->setLayer(5);
        self = &circleAt(s, "self", {0, 0}, false, 0.5f);
        boxAt(s, "beyond", {20, 0}, false);
        boxAt(s, "aside", {3, 5}, false);
    });
    game.physicsSteps(1);
    PhysicsWorld& physics = game.scene().system<platform::PhysicsWorld>();
    // Every layer except 5, the one the masked box was put on.
    LayerMask mask{~(1u << 5)};
    std::vector<RayHit> hits;
    // The direction has length 2, yet distances come out in world units: the near box at 2 has its
    // edge at 1.5, and 1.5 of 10 is the fraction 0.15. The far box gives 6 - 0.5 = 5.5.
    ASSERT_EQ(physics.castRay({0, 0}, {2, 0}, 10.0f, mask, hits), 3);

    EXPECT_EQ(hits[0].collider.get(), self->findComponent<Collider>()) << "the ray starts in it";
    // A collider that contains the start of the ray is reported at distance 0.
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[1].collider.get(), near->findComponent<Collider>());
    EXPECT_NEAR(hits[1].distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hits[1].fraction, 0.15f, 1e-5f);
    EXPECT_NEAR(hits[1].point.x, 1.5f, 1e-4f);
    EXPECT_NEAR(hits[1].normal.x, -1.0f, 1e-4f);
    EXPECT_EQ(hits[2].collider.get(), far->findComponent<Collider>());
    EXPECT_NEAR(hits[2].distance, 5.5f, 1e-4f);

    // The masked box has its edge at 3.5 and so comes between near and far. The buffer is
    // refilled, not added to, or index 2 would not name it.
    EXPECT_EQ(physics.castRay({0, 0}, {1, 0}, 10.0f, LayerMask::all(), hits), 4) << "with the masked one";
    EXPECT_EQ(hits[2].collider.get(), masked->findComponent<Collider>());
    // The ray ends at 1.0, short of the near box's edge at 1.5, which leaves the circle around its
    // start.
    EXPECT_EQ(physics.castRay({0, 0}, {1, 0}, 1.0f, LayerMask::all(), hits), 1) << "too short to reach";
    // Without a direction the query still reports the collider that contains the start.
    EXPECT_EQ(physics.castRay({0, 0}, {0, 0}, 10.0f, LayerMask::all(), hits), 1) << "no direction";
    EXPECT_EQ(physics.castRay({0, 0}, {1, 0}, 10.0f, LayerMask{}, hits), 0);
}

// A probe turned backwards by a negative weight has its direction and its length both scaled by
// it: such a ray looks forward again, and a negative length on its own looks backwards.
TEST(PhysicsQueries, RayOfNegativeLengthCastsBackwardsAlongItsDirection) {
    TestGame game;
    SceneObject *ahead = nullptr, *behind = nullptr;
    game.build([&](Scene& s) {
        ahead = &boxAt(s, "ahead", {3, 0}, false);
        behind = &boxAt(s, "behind", {-2, 0}, false);
    });
    game.physicsSteps(1);
    PhysicsWorld& physics = game.scene().system<platform::PhysicsWorld>();
    std::vector<RayHit> hits;
    // Direction and length are both negative, and the signs cancel: the ray runs 6 units towards
    // +x and meets the box at 3 on its edge, 2.5 away.
    ASSERT_EQ(physics.castRay({0, 0}, {-1.5f, 0}, -1.5f * 4.0f, LayerMask::all(), hits), 1);
    EXPECT_EQ(hits[0].collider.get(), ahead->findComponent<Collider>());
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-4f);
    // Here the length alone is negative, so the ray runs to x = -3. Distance and fraction stay
    // positive: the edge at -1.5 is 1.5 away, half of the 3 units.
    ASSERT_EQ(physics.castRay({0, 0}, {1, 0}, -3.0f, LayerMask::all(), hits), 1);
    EXPECT_EQ(hits[0].collider.get(), behind->findComponent<Collider>());
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hits[0].fraction, 0.5f, 1e-4f);
    EXPECT_EQ(physics.castRay({0, 0}, {1, 0}, -1.0f, LayerMask::all(), hits), 0) << "too short either way";
}

TEST(PhysicsQueries, CircleOverlapFillsTheCallersBufferUpToItsSizeNearestFirstThroughItsFilter) {
    TestGame game;
    std::vector<SceneObject*> ring;
    SceneObject *trigger = nullptr, *hidden = nullptr;
    game.build([&](Scene& s) {
        // The solids are created from the farthest, at 2.0, to the nearest, at 0.5, but put at the
        // front of the list. ring[0] is thus the nearest, and creation order cannot pass for
        // nearest first.
        for (int i = 4; i >= 1; --i)
            ring.insert(ring.begin(), &circleAt(s, "solid", {i * 0.5f, 0}, false, 0.2f));
        trigger = &circleAt(s, "trigger", {0, 0.2f}, true, 0.2f);
        hidden = &circleAt(s, "hidden", {0, -0.3f}, false, 0.2f);
        hidden->setLayer(2);
        circleAt(s, "outside", {5, 0}, false, 0.2f);
    });
    game.physicsSteps(1);
    PhysicsWorld& physics = game.scene().system<platform::PhysicsWorld>();

    // Six colliders match but the buffer has room for three, so the nearest three are kept and the
    // count returned is 3, not 6.
    std::vector<Handle<Collider>> slots(3);
    QueryFilter everything;
    EXPECT_EQ(physics.findInCircle({0, 0}, 2.0f, everything, slots), 3);
    EXPECT_EQ(slots[0].get(), trigger->findComponent<Collider>());
    EXPECT_EQ(slots[1].get(), hidden->findComponent<Collider>());
    EXPECT_EQ(slots[2].get(), ring[0]->findComponent<Collider>());

    QueryFilter solidsOnLayer0;
    solidsOnLayer0.includeTriggers = false;
    solidsOnLayer0.layerMask = LayerMask::of(0);
    std::vector<Handle<Collider>> big(10);
    // Leaving out the trigger and the circle on layer 2 leaves the four solids in the ring, still
    // sorted.
    ASSERT_EQ(physics.findInCircle({0, 0}, 2.0f, solidsOnLayer0, big), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(big[i].get(), ring[i]->findComponent<Collider>());
    EXPECT_EQ(big[4].get(), nullptr) << "slots past the count are left alone";

    std::vector<Handle<Collider>> all;
    EXPECT_EQ(physics.findAllInCircle({0, 0}, 2.0f, all), 6)
        << "every layer is queried by default, triggers included";
    EXPECT_EQ(physics.findAllInCircle({0, 0}, 2.0f, all, LayerMask::of(2)), 1);
    // An empty buffer is allowed and gives 0, although six colliders lie in the circle.
    EXPECT_EQ(physics.findInCircle({0, 0}, 2.0f, everything, std::span<Handle<Collider>>()), 0);
}

TEST(PhysicsQueries, SeeCollidersSwitchedOnSinceTheLastStepAndNotThoseSwitchedOff) {
    TestGame game;
    game.build([](Scene&) {});
    // The box is made after the scene was built, and no step runs before the query. Between steps
    // a query must see such changes at once.
    SceneObject& late = boxAt(game.scene(), "late", {1, 1}, false);
    std::vector<Handle<Collider>> found;
    EXPECT_EQ(game.scene().system<platform::PhysicsWorld>().findAllInCircle({1, 1}, 0.1f, found), 1);
    late.setSwitchedOn(false);
    EXPECT_EQ(game.scene().system<platform::PhysicsWorld>().findAllInCircle({1, 1}, 0.1f, found), 0);
}

// Asks its queries in a physics step's updates as a component would, and switches objects on and
// off between them.
struct StepProbe final : Component {
    QUORVANE_COMPONENT(StepProbe)
    std::function<void(PhysicsWorld&)> onStep;
    // The hook runs in the update part of a step, before the world step, so queries asked here see
    // the world in the middle of a step.
    void onPhysicsStep(float) override {
        if (onStep) onStep(scene().system<platform::PhysicsWorld>());
    }
};

TEST(PhysicsQueries, InAStepsUpdatesCollidersSwitchedOnJoinAtTheWorldStepAndThoseSwitchedOffLeaveAtOnce) {
    TestGame game;
    SceneObject *late = nullptr, *leaving = nullptr;
    StepProbe* probe = nullptr;
    game.build([&](Scene& s) {
        late = &boxAt(s, "late", {2, 0}, false);
        late->setSwitchedOn(false);
        leaving = &boxAt(s, "leaving", {4, 0}, false);
        probe = &s.createObject("probe").addComponent<StepProbe>();
    });
    // This step brings the leaving box into the world, while the late one is still off.
    game.physicsSteps(1);
    std::vector<RayHit> before, after, asked;
    probe->onStep = [&](PhysicsWorld& physics) {
        // The batched ray is asked before the two switches and its hits are read after the step
        // has finished, so asked has to live until then.
        physics.castRayInBatch({0, 0}, {1, 0}, 10.0f, LayerMask::all(), asked);
        late->setSwitchedOn(true);
        leaving->setSwitchedOn(false);
        // A box switched off disappears from queries at once, but one switched on joins at the
        // world step. Between the two this ray finds nothing.
        physics.castRay({0, 0}, {1, 0}, 10.0f, LayerMask::all(), before);
        probe->onStep = nullptr;
    };
    game.physicsSteps(1);
    EXPECT_TRUE(before.empty()) << "the new one waits for the world step; the old one is gone";
    ASSERT_EQ(asked.size(), 1u) << "the batched ray saw the world as it stood when asked";
    EXPECT_EQ(asked[0].collider.get(), leaving->findComponent<Collider>());
    game.scene().system<platform::PhysicsWorld>().castRay({0, 0}, {1, 0}, 10.0f, LayerMask::all(), after);
    // With the step over, the late box has joined and is the one hit left.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].collider.get(), late->findComponent<Collider>());
}

// The query grid keeps one handle a collider while it is in the world: one that leaves and comes
// back, standing still or moving, is named again by a ray, as itself and alive.
TEST(PhysicsQueries, AColliderThatLeavesAndComesBackIsNamedAgainByARay) {
    // Both kinds are tried because still and moving colliders are kept on different bodies.
    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "moving" : "still");
        TestGame game;
        SceneObject* box = nullptr;
        game.build([&](Scene& s) {
            // The box is 20 tall and moves 0.01 units a step, so it stays across the ray in both
            // variants, and a missing hit can only come from the switch.
            box = &boxAt(s, "box", {3, 0}, false, {1, 20});
            if (moving) box->addComponent<TransformMover>().velocity = {0.5f, 0};
        });
        auto& physics = game.scene().system<platform::PhysicsWorld>();
        std::vector<RayHit> hits;
        game.physicsSteps(2);
        physics.castRay({0, 0}, {1, 0}, 10.0f, LayerMask::all(), hits);
        ASSERT_EQ(hits.size(), 1u);
        box->setSwitchedOn(false);
        game.physicsSteps(2);
        physics.castRay({0, 0}, {1, 0}, 10.0f, LayerMask::all(), hits);
        EXPECT_TRUE(hits.empty());
        box->setSwitchedOn(true);
        game.physicsSteps(2);
        physics.castRay({0, 0}, {1, 0}, 10.0f, LayerMask::all(), hits);
        ASSERT_EQ(hits.size(), 1u);
        // Comparing through get() also proves that the handle is alive, since a dead one gives
        // null.
        EXPECT_EQ(hits[0].collider.get(), box->findComponent<Collider>());
    }
}

TEST(PhysicsQueries, CircleAskedAheadIsAskedAgainWhenOneOfTheCollidersItFoundHasLeft) {
    TestGame game;
    SceneObject *near = nullptr, *far = nullptr;
    StepProbe* probe = nullptr;
    game.build([&](Scene& s) {
        near = &circleAt(s, "near", {1, 0}, true);
        far = &circleAt(s, "far", {2, 0}, true);
        probe = &s.createObject("probe").addComponent<StepProbe>();
    });
    CircleQuery ahead;
    // With a single slot the answer shows which collider was taken as nearest: near at 1 or far at
    // 2.
    std::vector<Handle<Collider>> slot(1);
    std::vector<int> found;
    probe->onStep = [&](PhysicsWorld& physics) {
        // The circle is looked up first and then asked ahead for the next step with the same
        // centre, radius, filter and count. The first step has nothing asked ahead and must still
        // find its answer.
        found.push_back(physics.findInCircle(ahead, {0, 0}, 3.0f, QueryFilter{}, slot));
        physics.askAhead(ahead, {0, 0}, 3.0f, QueryFilter{}, 1);
    };
    game.physicsSteps(2);
    EXPECT_EQ(slot[0].get(), near->findComponent<Collider>());
    // The hook is copied before it is replaced, so the new one can switch near off and then run
    // the old lookup.
    auto before = probe->onStep;
    probe->onStep = [&](PhysicsWorld& physics) {
        near->setSwitchedOn(false);  // after the step's start answered the circle
        before(physics);
    };
    game.physicsSteps(1);
    EXPECT_EQ(slot[0].get(), far->findComponent<Collider>()) << "not the answer given as the step began";
    // The third count is 1 too: the lost collider is replaced by the next nearest, not just
    // dropped from the answer.
    EXPECT_EQ(found, (std::vector<int>{1, 1, 1}));
}

TEST(PhysicsQueries, CircleAskedAheadInACrowdFindsExactlyWhatAskingAtOnceFinds) {
    // Dense enough for the nearest 10 to lie in the inner half of the circle, not for 60.
    TestGame game;
    StepProbe* probe = nullptr;
    game.build([&](Scene& s) {
        // 200 circles on 20 by 20 units make about 0.5 per square unit. Radius 4, half of that
        // asked for, covers about 50 square units and so about 25 circles: more than 10, fewer
        // than 60. The layout is random, so the test compares two answers instead of fixed
        // results.
        for (int i = 0; i < 200; ++i) {
            SceneObject& o = circleAt(s, "c", {Random::range(-10.0f, 10.0f), Random::range(-10.0f, 10.0f)},
                                      i % 3 == 0, Random::range(0.1f, 0.6f));
            o.addComponent<TransformMover>().velocity = {Random::range(-3.0f, 3.0f),
                                                         Random::range(-3.0f, 3.0f)};
        }
        probe = &s.createObject("probe").addComponent<StepProbe>();
    });
    CircleQuery few, many;
    std::vector<Handle<Collider>> ahead(10), atOnce(10), aheadMany(60), atOnceMany(60);
    int compared = 0;
    probe->onStep = [&](PhysicsWorld& physics) {
        // The centre steps through x = -3 to 3 and starts again after seven steps, so an answer
        // kept from an earlier step would be for the wrong place.
        const Vec2 at(static_cast<float>(compared % 7) - 3.0f, 1.0f);
        const int n = physics.findInCircle(few, at, 8.0f, QueryFilter{}, ahead);
        // The same circle asked on the spot gives the expected count and, slot by slot, the
        // expected order.
        EXPECT_EQ(n, physics.findInCircle(at, 8.0f, QueryFilter{}, atOnce));
        EXPECT_EQ(ahead, atOnce) << "step " << compared;
        const int m = physics.findInCircle(many, at, 8.0f, QueryFilter{}, aheadMany);
        EXPECT_EQ(m, physics.findInCircle(at, 8.0f, QueryFilter{}, atOnceMany));
        EXPECT_EQ(aheadMany, atOnceMany) << "step " << compared;
        // Counting up before next is worked out makes it the centre that the following step will
        // use. In the other order the circle asked ahead would not match the one looked up.
        ++compared;
        const Vec2 next(static_cast<float>(compared % 7) - 3.0f, 1.0f);
        physics.askAhead(few, next, 8.0f, QueryFilter{}, 10);
        physics.askAhead(many, next, 8.0f, QueryFilter{}, 60);
    };
    game.physicsSteps(60);
    // Guards against a hook that never ran, in which case none of the comparisons above would have
    // been made.
    EXPECT_EQ(compared, 60);
}

// Blocks stand still on static bodies; one that starts moving moves to a body that can, and is
// met and found where it went.
TEST(PhysicsBodies, StillColliderThatStartsMovingIsMetAndFoundWhereItGoes) {
    TestGame game;
    SceneObject *block = nullptr, *shot = nullptr;
    game.build([&](Scene& s) {
        block = &boxAt(s, "block", {0, 0}, true);
        shot = &circleAt(s, "shot", {5, 0}, true);
    });
    game.physicsSteps(100);  // long enough for idle bodies to sleep
    auto& log = *block->findComponent<ContactLog>();
    EXPECT_TRUE(log.others.empty());
    // The block jumps from 0 to 5 by its transform, right onto the shot, and a single step has to
    // be enough for the contact.
    block->localPosition = Vec3(5, 0, 0);
    game.physicsSteps(1);
    ASSERT_EQ(log.others.size(), 1u);
    EXPECT_EQ(log.others[0], shot->findComponent<Collider>());
    std::vector<Handle<Collider>> found;
    EXPECT_EQ(game.scene().system<platform::PhysicsWorld>().findAllInCircle({5, 0}, 0.1f, found), 2);
    // The old place must be empty, or the collider would be left behind on the body it had while
    // standing still.
    EXPECT_EQ(game.scene().system<platform::PhysicsWorld>().findAllInCircle({0, 0}, 0.1f, found), 0);
}

TEST(PhysicsBodies, BodyAtRestFallsAsleepAndWakesWhenSetMovingOrPlaced) {
    TestGame game;
    SceneObject* ship = nullptr;
    game.build([&](Scene& s) {
        ship = &s.createObject("ship");
        ship->addComponent<BoxCollider>();
    });
    // The body is added after the scene was built, so a collider that stood without one has to
    // move over to it.
    auto& rb = ship->addComponent<Rigidbody>();
    game.physicsSteps(100);
    // After two seconds at rest the new velocity must wake the body: 50 steps at 1 unit a second
    // bring it to x = 1.
    rb.setVelocity({1, 0});
    game.physicsSteps(50);
    EXPECT_NEAR(ship->position().x, 1.0f, 1e-3f);
    rb.setVelocity({0, 0});
    game.physicsSteps(100);
    // The body has rested at x = 1 for two seconds. The placement must wake it, or the step could
    // put the ship back there, and the query below checks that the collider came along.
    ship->setPosition({-3, 0, 0});
    game.physicsSteps(1);
    EXPECT_NEAR(ship->position().x, -3.0f, 1e-4f);
    std::vector<Handle<Collider>> found;
    EXPECT_EQ(game.scene().system<platform::PhysicsWorld>().findAllInCircle({-3, 0}, 0.1f, found), 1);
}

TEST(PhysicsQueries, AllocateNothingWithReusedBuffersAndNeitherDoSteadySteps) {
    TestGame game;
    game.build([](Scene& s) {
        for (int i = 0; i < 50; ++i) {
            SceneObject& o = circleAt(s, "c", {i * 0.3f, (i % 5) * 0.3f}, i % 2 == 0);
            // Neighbours in a row of five are about 0.42 apart and their radii add up to 0.5, so
            // many overlap. The shared velocity keeps these overlaps unchanged, and no new contact
            // makes a log grow while allocations are counted.
            o.addComponent<TransformMover>().velocity = {0.1f, 0};
        }
    });
    game.physicsSteps(5);
    PhysicsWorld& physics = game.scene().system<platform::PhysicsWorld>();
    std::vector<RayHit> hits;
    std::vector<Handle<Collider>> slots(8);
    std::vector<Handle<Collider>> all;
    // The first calls let the buffers grow to the size they need; the same queries are then
    // repeated under the count.
    physics.castRay({-1, 0.3f}, {1, 0}, 100.0f, LayerMask::all(), hits);
    physics.findAllInCircle({5, 0.5f}, 3.0f, all);

    const long long before = allocationCount();
    for (int i = 0; i < 20; ++i) {
        physics.castRay({-1, 0.3f}, {1, 0}, 100.0f, LayerMask::all(), hits);
        physics.findInCircle({5, 0.5f}, 3.0f, QueryFilter{}, slots);
        physics.findAllInCircle({5, 0.5f}, 3.0f, all);
    }
    EXPECT_EQ(allocationCount() - before, 0);
    // The ray runs at y = 0.3, the height of every fifth circle, which makes 10 of 50. The rows at
    // 0 and 0.6 are 0.3 away, more than the radius of 0.25.
    EXPECT_EQ(hits.size(), 10u) << "the row of circles the ray runs along";

    // Steps are counted apart from the queries, so a failure shows which of the two allocated.
    const long long beforeSteps = allocationCount();
    game.physicsSteps(20);
    EXPECT_EQ(allocationCount() - beforeSteps, 0);
}
