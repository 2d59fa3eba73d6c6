#pragma once
// Weak handles to scene objects and components. A handle compares equal to none (nullptr) as soon
// as its target is destroyed, and using a dead handle throws DeadHandleError, which the engine
// catches at the hook that used it and logs: never undefined behaviour.
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// Every target of a handle has a slot in one table of lives for the whole program, and each slot a
// generation that moves on when its target is destroyed. A handle keeps the slot and the
// generation it was made in: its target lives while the two agree. So a handle is a pointer and
// two numbers, copied without counting references (each count an atomic step on a line of its
// own), and asking whether a target lives reads a short table, not a block of its own on the heap.
namespace lives {

inline constexpr std::uint32_t kSlotsPerChunk = 4096;
inline constexpr std::uint32_t kChunks = 16384;  // room for 67 million targets at once

struct Slot {
    std::atomic<std::uint32_t> generation{1};
    std::uint32_t nextFree = 0;  // the free list's next slot while this one is free
};

// The table's chunks; a chunk, once made, stays where it is until the program ends, so a reader
// on any thread finds it without a lock.
extern std::atomic<Slot*> chunks[kChunks];

/// A free slot for a new target (never 0: slot 0 is a handle that was never set).
std::uint32_t take();
/// Ends the life held in `slot`: its generation moves on and the slot is free again.
void release(std::uint32_t slot);

inline std::uint32_t generationOf(std::uint32_t slot) {
    return chunks[slot / kSlotsPerChunk]
        .load(std::memory_order_relaxed)[slot % kSlotsPerChunk]
        .generation.load(std::memory_order_relaxed);
}

}  // namespace lives

/// Base of everything a handle can name: holds its slot in the table of lives.
class Lifetime {
  public:
    Lifetime() : slot_(lives::take()), generation_(lives::generationOf(slot_)) {}
    ~Lifetime() {
        if (alive_) lives::release(slot_);
    }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    /// False from the moment the target is destroyed (its memory lives until the end of the frame).
    bool alive() const { return alive_; }

  protected:
    void markDead() {
        if (!alive_) return;
        alive_ = false;
        lives::release(slot_);
    }

  private:
    template <class T>
    friend class Handle;
    std::uint32_t slot_;
    std::uint32_t generation_;
    // What the table says of this life, kept here: the frame reads it for every component.
    bool alive_ = true;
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
    Handle(T* target) : target_(target) {
        if (!target) return;
        const Lifetime& life = *target;
        slot_ = life.slot_;
        generation_ = life.generation_;
    }
    Handle(T& target) : Handle(&target) {}
    template <class U>
    requires std::convertible_to<U*, T*> Handle(const Handle<U>& other)
        : target_(other.target_), slot_(other.slot_), generation_(other.generation_) {}

    /// The target, or nullptr once it is destroyed (or when the handle was never set).
    T* get() const { return slot_ != 0 && lives::generationOf(slot_) == generation_ ? target_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    /// True when the handle was given a target, alive or destroyed since; false when never set.
    bool wasSet() const { return slot_ != 0; }
    /// True when both name the same target in the same life (or both are empty): the answer comes
    /// from the handles themselves, without reading whether the target still lives.
    bool sameAs(const Handle& other) const {
        return target_ == other.target_ && slot_ == other.slot_ && generation_ == other.generation_;
    }

    /// Dereferencing a dead or empty handle throws DeadHandleError.
    T* operator->() const { return &checked(); }
    T& operator*() const { return checked(); }

    void reset() { *this = Handle(); }

    friend bool operator==(const Handle& h, std::nullptr_t) { return h.get() == nullptr; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& h, const T* p) { return h.get() == p; }

  private:
    template <class U>
    friend class Handle;
    T& checked() const {
        if (T* p = get()) return *p;
        throw DeadHandleError(target_ ? "use of a destroyed object through a handle"
                                      : "use of an empty handle");
    }

    T* target_ = nullptr;
    std::uint32_t slot_ = 0;  // 0: never set
    std::uint32_t generation_ = 0;
};

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {};

}  // namespace platform
