#pragma once
// Timed sequences: C++20 coroutines owned by a component. A sequence runs its first step at once
// when started, then suspends on
//     co_await wait(seconds);     // seconds of scaled time
//     co_await nextFrame();       // until the next frame
//     co_await until(condition);  // tested once per frame, after the frame's updates
// It stops for good when its owner's object is switched off or destroyed, when the owner is
// removed, or when stopped by its handle. Switching the owner component off does not stop it.
//
// Write sequences as member or free functions whose parameters are taken by value. Never make a
// capturing lambda a coroutine: its captures die with the lambda while the frame lives on.
//
// A sequence's frame comes from storage kept for frames of its size: once sequences of that size
// have run before, starting one makes no heap call.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/SmallFunction.h"

namespace platform {

class SequenceRunner;

struct SequenceHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

class Sequence {
  public:
    struct promise_type {
        enum class Wait { None, Seconds, Frame, Condition };

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        Wait wait = Wait::None;
        double resumeAt = 0.0;  // on the scaled clock
        std::uint64_t resumeFrame = 0;
        SmallFunction<bool()> condition;
        SequenceRunner* runner = nullptr;
        std::exception_ptr error;
    };
    using Coroutine = std::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : coroutine_(std::exchange(other.coroutine_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            if (coroutine_) coroutine_.destroy();
            coroutine_ = std::exchange(other.coroutine_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (coroutine_) coroutine_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(coroutine_); }
    /// Hands the coroutine to a runner; the Sequence is empty afterwards.
    Coroutine release() { return std::exchange(coroutine_, {}); }

  private:
    explicit Sequence(Coroutine coroutine) : coroutine_(coroutine) {}
    Coroutine coroutine_;
};

namespace detail {
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Coroutine coroutine) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Coroutine coroutine) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    SmallFunction<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Coroutine coroutine) noexcept;
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Suspends for `seconds` of scaled time, counted from the current frame's time.
inline detail::WaitSeconds wait(float seconds) {
    return {seconds};
}
/// Suspends until the next frame's sequence update.
inline detail::WaitFrame nextFrame() {
    return {};
}
/// Suspends until `condition` holds. It is first tested after the current frame's updates, never
/// at the moment it is awaited.
inline detail::WaitUntil until(SmallFunction<bool()> condition) {
    return {std::move(condition)};
}

}  // namespace platform
