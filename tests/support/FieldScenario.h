#pragma once
// The field every side of the field benchmark plays: the engine's (EngineField.h, which a test
// plays too) and the plain Box2D programs' (bench/RawBox2d*.cpp). N enemy ships fly circles over a
// field of static blocks, each casting a fan of 8 probe rays that report every hit and one
// 15-unit detection circle that keeps the 10 nearest colliders; shots fly straight at 40 units a
// second and wrap round the field's edge; the world steps and the trigger contacts that begin are
// collected. Every place is drawn from a fixed seed, so every side sees the same field.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace field {

struct Case {
    const char* name;
    int enemies;
    int shots;
    int blocks;
    /// The field's side as a multiple of the usual one: the same crowd thinner, or a larger
    /// crowd as thin as a smaller one.
    float spread = 1.0f;

    float halfField() const;
};

inline constexpr Case kCases[] = {
    {"idle_1000_blocks", 0, 0, 1000}, {"100_enemies", 100, 0, 900},      {"250_enemies", 250, 0, 900},
    {"heavy_wave", 250, 200, 1000},   {"1000_enemies", 1000, 200, 1000},
};

// The engine alone also plays 1000 ships over ten times the field with ten times the blocks: as
// thin a crowd as 100_enemies, so that the cost per ship at a larger crowd can be told from the
// cost of a thicker one.
inline constexpr Case kSpreadCase = {"1000_enemies_spread", 1000, 0, 9000, 3.16227766f};

inline constexpr float kStep = 0.02f;
inline constexpr float kHalfField = 90.0f;  // blocks and wrapping shots stay inside this square
inline constexpr float kBlockSize = 1.5f;
inline constexpr float kEnemySize = 0.9f;
inline constexpr float kShotRadius = 0.15f;
inline constexpr float kShotSpeed = 40.0f;
inline constexpr int kProbes = 8;
inline constexpr float kFanDegrees = 120.0f;
inline constexpr float kProbeLength = 5.0f;
inline constexpr float kDetectionRadius = 15.0f;
inline constexpr int kDetectionSlots = 10;
inline constexpr int kEnemyLayer = 2, kBlockLayer = 3, kShotLayer = 4;
inline constexpr int kWarmUpSteps = 60;

struct Point {
    float x = 0, y = 0;
};

/// An enemy's flight: a circle round `centre`, `turnRate` radians a second from `phase`.
struct Orbit {
    Point centre;
    float radius = 0, phase = 0, turnRate = 0;

    Point at(float t) const {
        const float a = phase + turnRate * t;
        return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
    }
    /// Unit heading at time t: along the circle, in the direction of flight.
    Point heading(float t) const {
        const float a = phase + turnRate * t, s = turnRate < 0 ? -1.0f : 1.0f;
        return {-std::sin(a) * s, std::cos(a) * s};
    }
};

struct Shot {
    Point start, velocity;
};

struct Layout {
    std::vector<Point> blocks;
    std::vector<Orbit> enemies;
    std::vector<Shot> shots;
};

inline float Case::halfField() const {
    return kHalfField * spread;
}

inline Layout layoutOf(const Case& c) {
    std::mt19937 random(17);
    auto uniform = [&random](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    Layout layout;
    const float half = c.halfField(), flight = 60.0f * c.spread;
    for (int i = 0; i < c.blocks; ++i)
        layout.blocks.push_back({uniform(-half + 2, half - 2), uniform(-half + 2, half - 2)});
    for (int i = 0; i < c.enemies; ++i) {
        const float turn = uniform(0.3f, 1.0f) * (i % 2 ? 1.0f : -1.0f);
        layout.enemies.push_back({{uniform(-flight, flight), uniform(-flight, flight)},
                                  uniform(3, 20),
                                  uniform(0, 6.2832f),
                                  turn});
    }
    for (int i = 0; i < c.shots; ++i) {
        const float a = uniform(0, 6.2832f);
        layout.shots.push_back({{uniform(-flight, flight), uniform(-flight, flight)},
                                {kShotSpeed * std::cos(a), kShotSpeed * std::sin(a)}});
    }
    return layout;
}

/// Direction of probe `i` of the fan round `heading`.
inline Point probeDirection(Point heading, int i) {
    const float degrees = -kFanDegrees * 0.5f + kFanDegrees * static_cast<float>(i) / (kProbes - 1);
    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    return {c * heading.x - s * heading.y, s * heading.x + c * heading.y};
}

/// Where a shot that left the field (of half side `half`) comes back in: at the opposite edge.
inline float wrapped(float v, float half = kHalfField) {
    if (v > half) return v - 2 * half;
    if (v < -half) return v + 2 * half;
    return v;
}

}  // namespace field
