#include "platform/core/Tween.h"

#include <algorithm>

#include "platform/core/HookGuard.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace platform {

namespace {
constexpr double kTimeEpsilon = 1e-7;
}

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

TweenBuilder& TweenBuilder::onComplete(std::function<void()> complete) {
    if (auto* t = tweens_.find(handle_.id)) t->complete = std::move(complete);
    return *this;
}

Tweens::Tweens(const Time& time) : time_(time) {}

TweenBuilder Tweens::add(Handle<SceneObject> owner, glm::vec4 from, glm::vec4 to, float duration,
                         std::function<void(const glm::vec4&)> update) {
    Tween t;
    t.id = nextId_++;
    // An owner destroyed before the start counts as gone: the tween never runs.
    t.hasOwner = owner.wasSet();
    t.finished = t.hasOwner && !owner;
    t.owner = owner;
    t.starter = runningComponent();
    t.from = from;
    t.to = to;
    t.start = time_.time;
    t.duration = duration;
    t.update = std::move(update);
    tweens_.push_back(std::move(t));
    return TweenBuilder(*this, TweenHandle{tweens_.back().id});
}

TweenBuilder Tweens::value(Handle<SceneObject> owner, float from, float to, float duration,
                           std::function<void(float)> update) {
    return add(owner, {from, 0, 0, 0}, {to, 0, 0, 0}, duration,
               [update = std::move(update)](const glm::vec4& v) { update(v.x); });
}

TweenBuilder Tweens::color(Handle<SceneObject> owner, Color from, Color to, float duration,
                           std::function<void(const Color&)> update) {
    return add(owner, {from.r, from.g, from.b, from.a}, {to.r, to.g, to.b, to.a}, duration,
               [update = std::move(update)](const glm::vec4& v) {
                   update(Color{v.x, v.y, v.z, v.w});
               });
}

TweenBuilder Tweens::vec2(Handle<SceneObject> owner, Vec2 from, Vec2 to, float duration,
                          std::function<void(Vec2)> update) {
    return add(owner, {from, 0, 0}, {to, 0, 0}, duration,
               [update = std::move(update)](const glm::vec4& v) { update(Vec2(v.x, v.y)); });
}

TweenBuilder Tweens::vec3(Handle<SceneObject> owner, Vec3 from, Vec3 to, float duration,
                          std::function<void(Vec3)> update) {
    return add(owner, {from, 0}, {to, 0}, duration,
               [update = std::move(update)](const glm::vec4& v) { update(Vec3(v.x, v.y, v.z)); });
}

TweenBuilder Tweens::move(SceneObject& object, Vec3 to, float duration) {
    SceneObject* target = &object;  // the tween dies with its owner, so the pointer is safe to use
    return vec3(Handle<SceneObject>(object), object.position(), to, duration,
                [target](Vec3 p) { target->setPosition(p); });
}

Tweens::Tween* Tweens::find(std::uint64_t id) {
    for (Tween& t : tweens_)
        if (t.id == id && !t.finished) return &t;
    return nullptr;
}

const Tweens::Tween* Tweens::find(std::uint64_t id) const {
    for (const Tween& t : tweens_)
        if (t.id == id && !t.finished) return &t;
    return nullptr;
}

void Tweens::cancel(TweenHandle handle) {
    if (Tween* t = find(handle.id)) t->finished = true;
}

bool Tweens::isRunning(TweenHandle handle) const {
    return find(handle.id) != nullptr;
}

std::size_t Tweens::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.finished; }));
}

void Tweens::advance() {
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (tweens_[i].finished) continue;
        if (tweens_[i].hasOwner && !tweens_[i].owner) {
            tweens_[i].finished = true;  // the owner is gone: no update, no completion
            continue;
        }
        const Tween& t = tweens_[i];
        const double elapsed = time_.time - t.start;
        const int legs = t.pingPongs < 0 ? -1 : (t.pingPongs == 0 ? 1 : 2 * t.pingPongs);
        bool done = false;
        int leg = 0;
        float fraction = 1.0f;
        if (t.duration <= 0.0f) {
            leg = legs < 0 ? 0 : legs - 1;
            done = legs >= 0;
        } else {
            double legsDone = (elapsed + kTimeEpsilon) / t.duration;
            if (legs >= 0 && legsDone >= legs) {
                leg = legs - 1;
                done = true;
            } else {
                leg = static_cast<int>(legsDone);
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
        guarded(starter, "tween update", [&] { t.update(value); });
        if (done && !tweens_[i].finished) {
            tweens_[i].finished = true;
            if (tweens_[i].complete) {
                auto complete = std::move(tweens_[i].complete);
                guarded(starter, "tween completion", [&] { complete(); });
            }
        }
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.finished; });
}

}  // namespace platform
