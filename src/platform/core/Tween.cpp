/*
 * Runs timed value animations out of reusable slots. A starter packs its endpoints into a vec4 for
 * add, which fills a slot and returns a builder; the builder finds the tween by id to set options,
 * so options for a finished tween are ignored. advance works out values from the time elapsed
 * since the start rather than by adding up steps, calls back, and only afterwards returns finished
 * slots to the free list.
 */
#include "platform/core/Tween.h"

#include <algorithm>

#include "platform/core/HookGuard.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace platform {

namespace {
// Forgives rounding in the clock: a 0.5 second tween seen at 0.49999995 seconds counts as finished
// rather than waiting for one more frame.
constexpr double kTimeEpsilon = 1e-7;
constexpr std::size_t kSlotsPerBlock = 32;
}  // namespace

TweenBuilder& TweenBuilder::ease(Ease ease) {
    if (auto* t = tweens_.find(handle_.id)) t->ease = ease;
    return *this;
}

TweenBuilder& TweenBuilder::ease(const EaseCurve& curve) {
    if (auto* t = tweens_.find(handle_.id)) {
        t->ease = Ease::Curve;
        t->curve = curve;
    }
    return *this;
}

TweenBuilder& TweenBuilder::pingPong(int times) {
    if (auto* t = tweens_.find(handle_.id)) t->pingPongs = times;
    return *this;
}

TweenBuilder& TweenBuilder::onComplete(SmallFunction<void()> complete) {
    if (auto* t = tweens_.find(handle_.id)) t->complete = std::move(complete);
    return *this;
}

Tweens::Tweens(const Time& time) : time_(time) {}

Tweens::Tween& Tweens::takeSlot() {
    if (free_.empty()) {
        blocks_.push_back(std::make_unique<Tween[]>(kSlotsPerBlock));
        // Both lists get room for every slot that exists, 64 with two blocks, so pushing to them
        // allocates only when a block is added.
        const std::size_t slots = blocks_.size() * kSlotsPerBlock;
        free_.reserve(slots);
        tweens_.reserve(slots);
        for (std::size_t i = kSlotsPerBlock; i-- > 0;) free_.push_back(&blocks_.back()[i]);
    }
    Tween* slot = free_.back();
    free_.pop_back();
    return *slot;
}

TweenBuilder Tweens::add(Handle<SceneObject> owner, glm::vec4 from, glm::vec4 to, float duration,
                         Update update) {
    // The slot may still hold its last tween's settings, so the fields are set again here; a new
    // field in Tween needs a line of its own.
    Tween& t = takeSlot();
    t.id = nextId_++;
    // An owner destroyed before the start counts as gone: the tween never runs.
    t.hasOwner = owner.wasSet();
    // A tween born finished still joins the list: find skips it, and the next advance recycles its
    // slot.
    t.finished = t.hasOwner && !owner;
    t.owner = owner;
    t.starter = runningComponent();
    t.from = from;
    t.to = to;
    t.start = time_.time;
    t.duration = duration;
    t.ease = Ease::Linear;
    t.curve.keys.clear();  // keeps its storage for the next curve
    t.pingPongs = 0;
    t.update = std::move(update);
    t.complete = nullptr;
    tweens_.push_back(&t);
    return TweenBuilder(*this, TweenHandle{t.id});
}

TweenBuilder Tweens::value(Handle<SceneObject> owner, float from, float to, float duration,
                           SmallFunction<void(float)> update) {
    return add(owner, {from, 0, 0, 0}, {to, 0, 0, 0}, duration, std::move(update));
}

TweenBuilder Tweens::color(Handle<SceneObject> owner, Color from, Color to, float duration,
                           SmallFunction<void(const Color&)> update) {
    return add(owner, {from.r, from.g, from.b, from.a}, {to.r, to.g, to.b, to.a}, duration,
               std::move(update));
}

TweenBuilder Tweens::vec2(Handle<SceneObject> owner, Vec2 from, Vec2 to, float duration,
                          SmallFunction<void(Vec2)> update) {
    return add(owner, {from, 0, 0}, {to, 0, 0}, duration, std::move(update));
}

TweenBuilder Tweens::vec3(Handle<SceneObject> owner, Vec3 from, Vec3 to, float duration,
                          SmallFunction<void(Vec3)> update) {
    return add(owner, {from, 0}, {to, 0}, duration, std::move(update));
}

TweenBuilder Tweens::move(SceneObject& object, Vec3 to, float duration) {
    SceneObject* target = &object;  // the tween dies with its owner, so the pointer is safe to use
    return vec3(Handle<SceneObject>(object), object.position(), to, duration,
                [target](Vec3 p) { target->setPosition(p); });
}

Tweens::Tween* Tweens::find(std::uint64_t id) {
    for (Tween* t : tweens_)
        if (t->id == id && !t->finished) return t;
    return nullptr;
}

const Tweens::Tween* Tweens::find(std::uint64_t id) const {
    for (const Tween* t : tweens_)
        if (t->id == id && !t->finished) return t;
    return nullptr;
}

void Tweens::cancel(TweenHandle handle) {
    // Only marks it, so a callback may cancel while advance walks the list; the slot is recycled
    // at the end of an advance.
    if (Tween* t = find(handle.id)) t->finished = true;
}

bool Tweens::isRunning(TweenHandle handle) const {
    return find(handle.id) != nullptr;
}

std::size_t Tweens::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const Tween* t) { return !t->finished; }));
}

namespace {
// Calls the tween's update with its value, as the kind of value the tween animates.
struct CallUpdate {
    const glm::vec4& v;
    void operator()(const SmallFunction<void(float)>& f) const { f(v.x); }
    void operator()(const SmallFunction<void(const Color&)>& f) const { f(Color{v.x, v.y, v.z, v.w}); }
    void operator()(const SmallFunction<void(Vec2)>& f) const { f(Vec2(v.x, v.y)); }
    void operator()(const SmallFunction<void(Vec3)>& f) const { f(Vec3(v.x, v.y, v.z)); }
};
}  // namespace

void Tweens::advance() {
    // The count is taken once: tweens started by callbacks are appended past it and get their
    // first update in the next advance.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tween& t = *tweens_[i];  // slots stay put while callbacks start tweens
        if (t.finished) continue;
        if (t.hasOwner && !t.owner) {
            t.finished = true;  // the owner is gone: no update, no completion
            continue;
        }
        const double elapsed = time_.time - t.start;
        // One way is 1 leg, pingPong(1) is 2 and pingPong(3) is 6; -1 stands for no end.
        const int legs = t.pingPongs < 0 ? -1 : (t.pingPongs == 0 ? 1 : 2 * t.pingPongs);
        bool done = false;
        int leg = 0;
        float fraction = 1.0f;
        if (t.duration <= 0.0f) {
            // Without a duration the tween jumps to the end of its last leg: the target when one
            // way, the start value after round trips. An endless one stays at the target and never
            // completes.
            leg = legs < 0 ? 0 : legs - 1;
            done = legs >= 0;
        } else {
            double legsDone = (elapsed + kTimeEpsilon) / t.duration;
            if (legs >= 0 && legsDone >= legs) {
                leg = legs - 1;
                done = true;
            } else {
                // With a duration of 0.5 and 0.6 elapsed, legsDone is 1.2: leg 1 is the way back,
                // a fraction of 0.2 along.
                leg = static_cast<int>(legsDone);
                // The epsilon may open a leg slightly early, which would make the fraction
                // negative without the clamp.
                fraction = static_cast<float>(std::clamp(elapsed / t.duration - leg, 0.0, 1.0));
            }
        }
        const float eased = applyEase(t.ease, fraction, &t.curve);
        const bool back = leg % 2 == 1;
        const glm::vec4& legStart = back ? t.to : t.from;
        const glm::vec4& legEnd = back ? t.from : t.to;
        // A finished leg lands exactly on its end value, not on a rounding of it.
        const glm::vec4 value = eased == 1.0f ? legEnd : legStart + (legEnd - legStart) * eased;
        const Component* starter = t.starter.get();
        guarded(starter, "tween update", [&] { std::visit(CallUpdate{value}, t.update); });
        // The update may have cancelled this tween, and then the completion must not run.
        if (done && !t.finished) {
            t.finished = true;
            if (t.complete) {
                auto complete = std::move(t.complete);
                guarded(starter, "tween completion", [&] { complete(); });
            }
        }
    }
    // Finished slots give up what their callbacks hold and wait for the next tween.
    for (Tween* t : tweens_)
        if (t->finished) {
            t->owner.reset();
            t->starter.reset();
            t->update = Update{};
            t->complete = nullptr;
            // Recycling waits until the update loop is over: a slot freed earlier could be taken
            // by a new tween while its old entry is still in the list.
            free_.push_back(t);
        }
    std::erase_if(tweens_, [](const Tween* t) { return t->finished; });
}

}  // namespace platform
