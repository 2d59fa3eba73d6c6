#pragma once
// Small component types with every kind of scene-data field, for the scene file tests.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ComponentTypes.h"
#include "platform/core/SceneObject.h"

namespace content_test {

using namespace platform;

enum class Mood { Calm, Angry };
inline std::span<const std::string_view> enumNames(Mood) {
    static constexpr std::array<std::string_view, 2> names{"Calm", "Angry"};
    return names;
}

class Health : public Component {
  public:
    QUORVANE_COMPONENT(Health)
    int hp = 100;
    void fields(FieldVisitor& f) override { f("hp", hp); }
};

class Gun : public Component {
  public:
    QUORVANE_COMPONENT(Gun)
    float fireRate = 1.0f;
    Handle<Health> owner;
    TemplateRef projectile;
    void fields(FieldVisitor& f) override {
        f("fireRate", fireRate)("owner", owner)("projectile", projectile);
    }
};

/// A wave record: plain values, a nested list and a template.
struct Wave {
    int count = 0;
    float delay = 0.0f;
    std::vector<std::string> names;
    TemplateRef enemy;
    ObjectRef spawnPoint;
    void fields(FieldVisitor& f) {
        f("count", count)("delay", delay)("names", names)("enemy", enemy)("spawnPoint", spawnPoint);
    }
};

/// Every field kind a component can declare.
class Everything : public Component {
  public:
    QUORVANE_COMPONENT(Everything)
    bool flag = false;
    int count = 0;
    std::uint8_t small = 0;
    float speed = 0.0f;
    std::string label;
    Vec2 direction{0.0f};
    Vec3 offset{0.0f};
    Color tint;
    LayerMask mask;
    Gradient ramp;
    EaseCurve curve;
    TemplateRef spawn;
    ObjectRef target;
    Handle<Health> health;
    std::vector<Wave> waves;
    Wave boss;
    Mood mood = Mood::Calm;
    std::vector<bool> switches;
    void fields(FieldVisitor& f) override {
        f("flag", flag)("count", count)("small", small)("speed", speed)("label", label);
        f("direction", direction)("offset", offset)("tint", tint)("mask", mask)("ramp", ramp)("curve", curve);
        f("spawn", spawn)("target", target)("health", health)("waves", waves)("boss", boss)("mood", mood);
        f("switches", switches);
    }
};

/// Something a control can call by name, with an optional int argument.
class Operable {
  public:
    virtual ~Operable() = default;
    virtual void call(std::string_view operation, int argument) = 0;
};

/// One entry of a click list: call `operation` of the `component` on `target`.
struct ClickBinding {
    ObjectRef target;
    std::string component;
    std::string operation;
    int intArgument = 0;
    void fields(FieldVisitor& f) {
        f("target", target)("component", component)("operation", operation)("intArgument", intArgument);
    }
};

/// A minimal button: its click calls every binding in order.
class TestButton : public Component {
  public:
    QUORVANE_COMPONENT(TestButton)
    std::vector<ClickBinding> onClick;
    void fields(FieldVisitor& f) override { f("onClick", onClick); }

    void click() {
        for (const ClickBinding& b : onClick) {
            SceneObject* target = b.target.get();
            if (!target) continue;
            for (std::size_t i = 0; i < target->componentCount(); ++i)
                if (target->component(i).typeName() == b.component)
                    if (auto* op = dynamic_cast<Operable*>(&target->component(i)))
                        op->call(b.operation, b.intArgument);
        }
    }
};

class LevelLoader : public Component, public Operable {
  public:
    QUORVANE_COMPONENT(LevelLoader)
    std::vector<int> levelsPlayed;
    void call(std::string_view operation, int argument) override {
        if (operation == "PlayLevel") levelsPlayed.push_back(argument);
    }
};

/// Notes whether its reference was already set when its creation hook ran.
class RefProbe : public Component {
  public:
    QUORVANE_COMPONENT(RefProbe)
    ObjectRef target;
    bool targetSetAtCreate = false;
    void fields(FieldVisitor& f) override { f("target", target); }
    void onCreate() override { targetSetAtCreate = target.get() != nullptr; }
};

/// A plain record kept in a data file of its own (as ship records are).
struct Card {
    int rank = 0;
    std::string title;
    TemplateRef hull;
    void fields(FieldVisitor& f) { f("rank", rank, {0, 10})("title", title)("hull", hull); }
};

/// Names data files, in a list and on their own.
class Catalogue : public Component {
  public:
    QUORVANE_COMPONENT(Catalogue)
    std::vector<DataRef<Card>> entries;
    DataRef<Card> featured;
    void fields(FieldVisitor& f) override { f("entries", entries)("featured", featured); }
};

inline void registerTestComponents(ComponentTypes& types) {
    types.add<RefProbe>();
    types.add<Health>();
    types.add<Gun>();
    types.add<Everything>();
    types.add<TestButton>();
    types.add<LevelLoader>();
    types.add<Catalogue>();
}

inline std::string fixtures() {
    return QUORVANE_SOURCE_DIR "/tests/content/fixtures";
}

}  // namespace content_test
