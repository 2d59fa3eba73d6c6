#include "platform/core/SequenceRunner.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>

#include "platform/core/Component.h"
#include "platform/core/HookGuard.h"
#include "platform/core/Time.h"

namespace platform {

namespace {
// Frame times are sums of doubles; a wait that ends "exactly" on a frame must not slip a frame.
constexpr double kTimeEpsilon = 1e-7;

// Frames of finished sequences, kept by size (in steps of 64 bytes) for the next sequence of that
// size, each holding the next in its first bytes. Under the address sanitizer frames go straight
// back to the heap, so that a frame used after its sequence ended is still caught.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_FRAMES_FROM_HEAP 1
#endif
#endif
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 64;  // frames up to 4 KiB are kept

struct FreeFrame {
    FreeFrame* next;
};

// The store starts with a few frames of each of the sizes the game's sequences have (up to some
// 650 bytes, a power-up's with its message's), so that the first sequences of a kind in play need
// no heap call either.
constexpr std::size_t kStockedClasses = 16;  // up to 1 KiB
constexpr std::size_t kStockPerClass = 8;

struct FrameStore {
    std::mutex lock;  // sequences run on the main thread, but nothing forbids another
    FreeFrame* free[kFrameClasses] = {};

    FrameStore() {
        std::size_t bytes = 0;
        for (std::size_t c = 1; c <= kStockedClasses; ++c) bytes += kStockPerClass * c * kFrameStep;
        auto* stock = static_cast<std::byte*>(::operator new(bytes));  // never given back: kept frames stay
        for (std::size_t c = 1; c <= kStockedClasses; ++c)
            for (std::size_t i = 0; i < kStockPerClass; ++i, stock += c * kFrameStep)
                free[c] = ::new (stock) FreeFrame{free[c]};
    }
};

FrameStore& frames() {
    // Never destroyed: a sequence may end in the destructor of a static after this one's.
    static FrameStore* store = new FrameStore;
    return *store;
}

std::size_t frameClass(std::size_t size) {
    return (size + kFrameStep - 1) / kFrameStep;
}
}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
    const std::size_t c = frameClass(size);
#ifndef QUORVANE_FRAMES_FROM_HEAP
    if (c < kFrameClasses) {
        FrameStore& store = frames();
        std::lock_guard hold(store.lock);
        if (FreeFrame* frame = store.free[c]) {
            store.free[c] = frame->next;
            return frame;
        }
    }
#endif
    return ::operator new(c* kFrameStep);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = frameClass(size);
#ifndef QUORVANE_FRAMES_FROM_HEAP
    if (c < kFrameClasses) {
        FrameStore& store = frames();
        std::lock_guard hold(store.lock);
        store.free[c] = ::new (frame) FreeFrame{store.free[c]};
        return;
    }
#endif
    ::operator delete(frame);
}

void detail::WaitSeconds::await_suspend(Sequence::Coroutine coroutine) const noexcept {
    auto& p = coroutine.promise();
    p.wait = Sequence::promise_type::Wait::Seconds;
    p.resumeAt = p.runner->clock() + static_cast<double>(seconds);
}

void detail::WaitFrame::await_suspend(Sequence::Coroutine coroutine) const noexcept {
    auto& p = coroutine.promise();
    p.wait = Sequence::promise_type::Wait::Frame;
    p.resumeFrame = p.runner->frame() + 1;
}

void detail::WaitUntil::await_suspend(Sequence::Coroutine coroutine) noexcept {
    auto& p = coroutine.promise();
    p.wait = Sequence::promise_type::Wait::Condition;
    p.condition = std::move(condition);
}

SequenceRunner::SequenceRunner(const Time& time) : time_(time) {
    entries_.reserve(64);
}

SequenceRunner::~SequenceRunner() {
    for (Entry& e : entries_)
        if (e.coroutine) e.coroutine.destroy();
}

double SequenceRunner::clock() const {
    return time_.time;
}
std::uint64_t SequenceRunner::frame() const {
    return time_.frameCount;
}

SequenceHandle SequenceRunner::start(Component& owner, Sequence sequence) {
    if (!sequence) return {};
    if (!owner.alive() || !owner.isOnActiveObject()) {
        // A sequence stops when its owner's object is switched off, so such an owner cannot start one.
        reportHookError(&owner, "startSequence", "the owner's object is not active");
        return {};
    }
    Entry entry{nextId_++, sequence.release(), &owner};
    entry.coroutine.promise().runner = this;
    entries_.push_back(entry);
    ++owner.runningSequences_;
    step(entries_.size() - 1);
    SequenceHandle handle{entry.id};
    if (depth_ == 0) compact();
    return handle;
}

void SequenceRunner::step(std::size_t index) {
    ++depth_;
    entries_[index].executing = true;
    Sequence::Coroutine coroutine = entries_[index].coroutine;
    coroutine.promise().wait = Sequence::promise_type::Wait::None;
    coroutine.resume();
    // entries_ may have grown while the step ran: look the entry up again.
    Entry& entry = entries_[index];
    entry.executing = false;
    --depth_;
    auto& promise = coroutine.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            reportHookError(entry.owner, "timed sequence", e.what());
        } catch (...) {
            reportHookError(entry.owner, "timed sequence", "unknown error");
        }
        finish(entry);
    } else if (coroutine.done() || entry.stopped) {
        finish(entry);
    }
}

void SequenceRunner::finish(Entry& entry) {
    if (!entry.coroutine) return;
    if (!entry.stopped) {
        entry.stopped = true;
        --entry.owner->runningSequences_;
    }
    if (!entry.executing) {
        entry.coroutine.destroy();
        entry.coroutine = {};
    }
}

void SequenceRunner::stop(SequenceHandle handle) {
    for (Entry& e : entries_)
        if (e.id == handle.id && !e.stopped) finish(e);
}

void SequenceRunner::stopAllOf(const Component& owner) {
    if (owner.runningSequences_ == 0) return;
    for (Entry& e : entries_)
        if (e.owner == &owner && !e.stopped) finish(e);
}

bool SequenceRunner::isRunning(SequenceHandle handle) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.id == handle.id && !e.stopped; });
}

std::size_t SequenceRunner::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

void SequenceRunner::resumeDue() {
    using Wait = Sequence::promise_type::Wait;
    ++depth_;
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].stopped) continue;
        auto& promise = entries_[i].coroutine.promise();
        bool due = false;
        switch (promise.wait) {
            case Wait::Seconds:
                due = clock() + kTimeEpsilon >= promise.resumeAt;
                break;
            case Wait::Frame:
                due = frame() >= promise.resumeFrame;
                break;
            case Wait::Condition:
                guarded(entries_[i].owner, "sequence condition", [&] { due = promise.condition(); });
                break;
            case Wait::None:
                due = true;
                break;
        }
        if (due && !entries_[i].stopped) {
            if (promise.wait == Wait::Condition) promise.condition = nullptr;
            step(i);
        }
    }
    --depth_;
    if (depth_ == 0) compact();
}

void SequenceRunner::compact() {
    for (Entry& e : entries_)
        if (e.stopped && e.coroutine && !e.executing) {
            e.coroutine.destroy();
            e.coroutine = {};
        }
    std::erase_if(entries_, [](const Entry& e) { return e.stopped && !e.coroutine; });
}

}  // namespace platform
