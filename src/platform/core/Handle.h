#pragma once
// Weak handles to scene objects and components. A handle compares equal to none (nullptr) as soon
// as its target is destroyed, and using a dead handle throws DeadHandleError, which the engine
// catches at the hook that used it and logs: never undefined behaviour.
#include <concepts>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

struct LifeToken {
    bool alive = true;
};

/// Base of everything a handle can name: carries the token that handles watch.
class Lifetime {
  public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    /// False from the moment the target is destroyed (its memory lives until the end of the frame).
    bool alive() const { return alive_; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

  protected:
    void markDead() {
        alive_ = false;
        token_->alive = false;
    }

  private:
    bool alive_ = true;  // the token's flag, kept here too: the frame's hooks read it for every component
    std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
};

class DeadHandleError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

template <class T>
class Handle {
  public:
    using element_type = T;

    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : target_(target), token_(target ? tokenOf(target) : nullptr) {}
    Handle(T& target) : Handle(&target) {}
    template <class U>
    requires std::convertible_to<U*, T*> Handle(const Handle<U>& other)
        : target_(other.get()), token_(other.get() ? tokenOf(other.get()) : nullptr) {}

    /// The target, or nullptr once it is destroyed (or when the handle was never set).
    T* get() const { return token_ && token_->alive ? target_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    /// True when the handle was given a target, alive or destroyed since; false when never set.
    bool wasSet() const { return token_ != nullptr; }
    /// True when both name the same target in the same life (or both are empty): the answer comes
    /// from the handles themselves, without reading whether the target still lives.
    bool sameAs(const Handle& other) const { return target_ == other.target_ && token_ == other.token_; }

    /// Dereferencing a dead or empty handle throws DeadHandleError.
    T* operator->() const { return &checked(); }
    T& operator*() const { return checked(); }

    void reset() {
        target_ = nullptr;
        token_.reset();
    }

    friend bool operator==(const Handle& h, std::nullptr_t) { return h.get() == nullptr; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& h, const T* p) { return h.get() == p; }

  private:
    template <class U>
    static std::shared_ptr<const LifeToken> tokenOf(U* target) {
        return static_cast<const Lifetime*>(target)->lifeToken();
    }
    T& checked() const {
        if (T* p = get()) return *p;
        throw DeadHandleError(target_ ? "use of a destroyed object through a handle"
                                      : "use of an empty handle");
    }

    T* target_ = nullptr;
    std::shared_ptr<const LifeToken> token_;
};

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {};

}  // namespace platform
