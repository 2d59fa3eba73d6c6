#pragma once
// Tweens: a value animated from a start to an end over a duration on scaled time, on an ease
// curve, with an update callback per frame, an optional completion and an optional ping-pong.
// A tween belongs to a scene object and dies with it: no tween ever runs for a destroyed owner.
// A cancelled tween runs neither its updates nor its completion. Tweens and their callbacks are
// kept in storage the scene reuses (callbacks of up to SmallFunction's size), so that starting one
// in play makes no heap call once as many have run at a time before.
//
//     scene().tweens().value(object(), 0.0f, 1.0f, 0.5f, [group](float a) { group->alpha = a; })
//         .ease(Ease::InOutCubic).pingPong().onComplete([] { ... });
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Ease.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SmallFunction.h"

namespace platform {

class Component;
class SceneObject;
struct Time;

struct TweenHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TweenHandle, TweenHandle) = default;
};

class Tweens;

/// Returned by the tween starters to set the tween's options right after it is made.
class TweenBuilder {
  public:
    TweenBuilder& ease(Ease ease);
    TweenBuilder& ease(const EaseCurve& curve);
    /// There and back `times` times (1: once); a negative count ping-pongs without end.
    TweenBuilder& pingPong(int times = 1);
    TweenBuilder& onComplete(SmallFunction<void()> complete);
    TweenHandle handle() const { return handle_; }
    operator TweenHandle() const { return handle_; }

  private:
    friend class Tweens;
    TweenBuilder(Tweens& tweens, TweenHandle handle) : tweens_(tweens), handle_(handle) {}
    Tweens& tweens_;
    TweenHandle handle_;
};

class Tweens {
  public:
    explicit Tweens(const Time& time);

    TweenBuilder value(Handle<SceneObject> owner, float from, float to, float duration,
                       SmallFunction<void(float)> update);
    TweenBuilder color(Handle<SceneObject> owner, Color from, Color to, float duration,
                       SmallFunction<void(const Color&)> update);
    TweenBuilder vec2(Handle<SceneObject> owner, Vec2 from, Vec2 to, float duration,
                      SmallFunction<void(Vec2)> update);
    TweenBuilder vec3(Handle<SceneObject> owner, Vec3 from, Vec3 to, float duration,
                      SmallFunction<void(Vec3)> update);
    /// Moves `object`'s world position from where it stands now to `to`.
    TweenBuilder move(SceneObject& object, Vec3 to, float duration);

    /// Cancels a running tween; a finished or unknown one is left alone.
    void cancel(TweenHandle handle);
    bool isRunning(TweenHandle handle) const;
    std::size_t runningCount() const;

    /// Advances every tween to the current scaled time (the frame's tween update).
    void advance();

  private:
    friend class TweenBuilder;
    using Update = std::variant<SmallFunction<void(float)>, SmallFunction<void(const Color&)>,
                                SmallFunction<void(Vec2)>, SmallFunction<void(Vec3)>>;
    struct Tween {
        std::uint64_t id;
        Handle<SceneObject> owner;
        bool hasOwner;
        Handle<const Component> starter;  // whose hook started it, named when a callback throws
        glm::vec4 from, to;
        double start;
        float duration;
        Ease ease = Ease::Linear;
        EaseCurve curve;
        int pingPongs = 0;  // round trips; 0 goes one way only, < 0 without end
        Update update;
        SmallFunction<void()> complete;
        bool finished = false;
    };
    TweenBuilder add(Handle<SceneObject> owner, glm::vec4 from, glm::vec4 to, float duration, Update update);
    Tween* find(std::uint64_t id);
    const Tween* find(std::uint64_t id) const;
    /// A free slot, in a block of slots that never moves: callbacks may start tweens meanwhile.
    Tween& takeSlot();

    const Time& time_;
    std::vector<std::unique_ptr<Tween[]>> blocks_;
    std::vector<Tween*> free_;
    std::vector<Tween*> tweens_;  // the running ones (and those finished this frame), oldest first
    std::uint64_t nextId_ = 1;
};

}  // namespace platform
