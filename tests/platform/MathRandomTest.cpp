/*
 * Checks the numeric ground rules that game code builds on: the sign and tolerance of angles, how
 * rotations are built and blended, the bounds and repeatability of random draws, and how a
 * gradient is evaluated. Rotations are judged by where they send the up vector, not by their
 * components. The random draws come from one shared generator, so these tests seed it first.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"

using namespace platform;

TEST(Math, FromToRotationTurnsUpOntoTheDirectionAboutTheViewAxis) {
    struct Case {
        Vec2 dir;
        float degrees;
    };
    // Angles grow anticlockwise, so turning up onto +x is -90 and onto -x is +90.
    for (Case c : {Case{{1, 0}, -90}, Case{{-1, 0}, 90}, Case{{0, 1}, 0}, Case{{1, 1}, -45}}) {
        Quat q = fromToRotation(Vec3(0, 1, 0), Vec3(c.dir, 0));
        Vec3 up = upOf(q);
        EXPECT_NEAR(signedAngle(Vec2(0, 1), Vec2(up)), c.degrees, 1e-3f);
        EXPECT_NEAR(up.z, 0.0f, 1e-6f);
    }
    // A zero direction gives no rotation at all.
    EXPECT_EQ(fromToRotation(Vec3(0, 1, 0), Vec3(0)), identityRotation());
    // Straight down: half a turn about the view axis, staying in the plane.
    Vec3 down = upOf(fromToRotation(Vec3(0, 1, 0), Vec3(0, -1, 0)));
    EXPECT_NEAR(down.y, -1.0f, 1e-5f);
}

TEST(Math, SlerpTakesTheShorterArcAndClampsItsFraction) {
    // The two are 20 degrees apart through 180, so halfway up points straight down. The fraction 7
    // is treated as 1 and gives b.
    Quat a = angleAxis(170, Vec3(0, 0, 1)), b = angleAxis(-170, Vec3(0, 0, 1));
    Vec3 mid = upOf(slerp(a, b, 0.5f));
    EXPECT_NEAR(mid.y, -1.0f, 1e-4f) << "through 180, not through 0";
    EXPECT_NEAR(upOf(slerp(a, b, 7.0f)).x, upOf(b).x, 1e-5f);
}

TEST(Math, EulerAnglesInDegreesRoundTrip) {
    // 250 must come back as 250, not as the equal turn of -110.
    Vec3 e = toEulerDegrees(fromEulerDegrees(Vec3(0, 0, 250)));
    EXPECT_NEAR(e.z, 250.0f, 1e-3f);
    EXPECT_NEAR(upOf(fromEulerDegrees(Vec3(0, 0, 90))).x, -1.0f, 1e-5f);
}

TEST(Math, NormalisingAndAnglesUseTheirTolerances) {
    // The cut-off for a zero vector lies between these two lengths.
    EXPECT_EQ(normalizedOrZero(Vec2(0.00001f, 0)), Vec2(0));
    EXPECT_NEAR(normalizedOrZero(Vec2(0.00002f, 0)).x, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(angleBetween(Vec2(0, 1), Vec2(0)), 0.0f);
    EXPECT_NEAR(angleBetween(Vec2(0, 1), Vec2(1, 0)), 90.0f, 1e-4f);
    EXPECT_NEAR(angleBetween(Vec2(0, 1), Vec2(0, -3)), 180.0f, 1e-3f);
    // A rotation with a random z is normalised when applied.
    Quat raw(1.0f, 0.0f, 0.0f, 1.0f);
    // With w = z = 1 the half angle is 45 degrees, hence a turn of 90.
    EXPECT_NEAR(signedAngle(Vec2(0, 1), Vec2(upOf(normalizedRotation(raw)))), 90.0f, 1e-3f);
}

TEST(Random, IntegerDrawsExcludeTheTopAndFloatDrawsStayInside) {
    Random::seed(7);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int v = Random::range(-10, 10);
        ASSERT_GE(v, -10);
        ASSERT_LT(v, 10);
        seen.insert(v);
        float f = Random::range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(seen.size(), 20u);
    // An empty range gives back its bound.
    EXPECT_EQ(Random::range(5, 5), 5);
}

TEST(Random, TheSameSeedGivesTheSameDraws) {
    Random::seed(99);
    int a = Random::range(0, 1000);
    float b = Random::range(-90.0f, 90.0f);
    // The draws after reseeding must repeat the same order and ranges, as each one advances the
    // generator.
    Random::seed(99);
    EXPECT_EQ(Random::range(0, 1000), a);
    EXPECT_EQ(Random::range(-90.0f, 90.0f), b);
}

TEST(Gradient, EvaluatesColourAndAlphaKeysSeparately) {
    Gradient g{{{Color{1, 0, 0, 1}, 0.0f}, {Color{0, 0, 1, 1}, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}}};
    Color mid = g.evaluate(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
    // Past the last key the last values hold: blue, with alpha 0.
    EXPECT_EQ(g.evaluate(2.0f), (Color{0, 0, 1, 0}));
    Gradient copy = g;
    copy.colorKeys[0].color = Color::green();
    EXPECT_NE(copy, g);
}
