#pragma once
// A callable kept inside the object that holds it, never on the heap: for the callbacks that
// play starts many times a second (tween updates and completions, sequence conditions), which a
// std::function would put on the heap as soon as they capture a handle. It takes any callable of
// up to `Capacity` bytes (six handles, or a few handles and pointers); a larger one does not compile. An
// empty std::function makes an empty SmallFunction; a moved-from one is empty.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

template <class Signature, std::size_t Capacity = 96>
class SmallFunction;

namespace detail {
template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};
}  // namespace detail

template <class R, class... Args, std::size_t Capacity>
class SmallFunction<R(Args...), Capacity> {
  public:
    SmallFunction() = default;
    SmallFunction(std::nullptr_t) {}

    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, SmallFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) SmallFunction(F&& f) {
        using T = std::decay_t<F>;
        static_assert(sizeof(T) <= Capacity, "the callable captures more than a SmallFunction holds");
        static_assert(alignof(T) <= alignof(std::max_align_t), "the callable is over-aligned");
        if constexpr (detail::IsStdFunction<T>::value)
            if (!f) return;
        ::new (static_cast<void*>(storage_)) T(std::forward<F>(f));
        ops_ = &kOps<T>;
    }

    SmallFunction(const SmallFunction& other) : ops_(other.ops_) {
        if (ops_) ops_->copy(storage_, other.storage_);
    }
    SmallFunction(SmallFunction&& other) noexcept : ops_(other.ops_) {
        if (ops_) ops_->move(storage_, other.storage_);
        other.reset();
    }
    SmallFunction& operator=(const SmallFunction& other) {
        if (this != &other) {
            reset();
            if (other.ops_) other.ops_->copy(storage_, other.storage_);
            ops_ = other.ops_;
        }
        return *this;
    }
    SmallFunction& operator=(SmallFunction&& other) noexcept {
        if (this != &other) {
            reset();
            if (other.ops_) other.ops_->move(storage_, other.storage_);
            ops_ = other.ops_;
            other.reset();
        }
        return *this;
    }
    SmallFunction& operator=(std::nullptr_t) {
        reset();
        return *this;
    }
    ~SmallFunction() { reset(); }

    explicit operator bool() const { return ops_ != nullptr; }

    /// Calls the callable; calling an empty one throws std::bad_function_call.
    R operator()(Args... args) const {
        if (!ops_) throw std::bad_function_call();
        return ops_->call(const_cast<std::byte*>(storage_), std::forward<Args>(args)...);
    }

  private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void (*copy)(void* to, const void* from);
        void (*move)(void* to, void* from);
        void (*destroy)(void*);
    };
    template <class T>
    static constexpr Ops kOps{
        [](void* f, Args&&... args) -> R { return (*static_cast<T*>(f))(std::forward<Args>(args)...); },
        [](void* to, const void* from) { ::new (to) T(*static_cast<const T*>(from)); },
        [](void* to, void* from) { ::new (to) T(std::move(*static_cast<T*>(from))); },
        [](void* f) { static_cast<T*>(f)->~T(); },
    };

    void reset() {
        if (ops_) ops_->destroy(storage_);
        ops_ = nullptr;
    }

    alignas(std::max_align_t) std::byte storage_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace platform
