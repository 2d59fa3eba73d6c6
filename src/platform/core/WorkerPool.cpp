/*
 * Shares one loop at a time between the caller and sleeping worker threads. run publishes the loop
 * under the mutex, wakes the workers and joins in as worker 0; they all claim chunks of indices by
 * compare-and-swap on one ticket, and run returns once the finished count reaches the loop's
 * count.
 */
#include "platform/core/WorkerPool.h"

#include <algorithm>

#include "platform/core/Threads.h"

namespace platform {

namespace {
constexpr int kChunk = 4;  // indices taken at a time: few enough to share the work out evenly
}  // namespace

WorkerPool::WorkerPool(int threads) : threads_(kHasThreads ? std::max(threads, 1) : 1) {}

WorkerPool::~WorkerPool() {
    {
        // Set under the lock, so a worker between testing the condition and going to sleep cannot
        // miss it.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : pool_) t.join();
}

int WorkerPool::available(int cap) {
    if (!kHasThreads) return 1;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, std::max(cap, 1));
}

void WorkerPool::start() {
    pool_.reserve(static_cast<std::size_t>(threads_ - 1));
    for (int worker = 1; worker < threads_; ++worker) pool_.emplace_back([this, worker] { work(worker); });
}

void WorkerPool::run(int count, Call call, void* context) {
    if (count <= 0) return;
    if (threads_ == 1 || count <= kChunk) {
        for (int i = 0; i < count; ++i) call(context, i, 0);
        return;
    }
    if (pool_.empty()) start();
    std::uint32_t loop;
    {
        std::lock_guard lock(mutex_);
        loop = ++loop_;
        call_ = call;
        context_ = context;
        count_ = count;
        // Zeroed before the new ticket is released: a worker can only claim a chunk, and so add to
        // the count, after seeing that ticket.
        finished_.store(0, std::memory_order_relaxed);
        ticket_.store(static_cast<std::uint64_t>(loop) << 32, std::memory_order_release);
    }
    wake_.notify_all();
    takeIndices(loop, call, context, count, 0);
    if (finished_.load(std::memory_order_acquire) == count) return;
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return finished_.load(std::memory_order_acquire) == count; });
}

void WorkerPool::takeIndices(std::uint32_t loop, Call call, void* context, int count, int worker) {
    std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
    for (;;) {
        const int first = static_cast<int>(ticket & 0xFFFFFFFFu);
        if (static_cast<std::uint32_t>(ticket >> 32) != loop || first >= count) return;
        // A failed exchange reloads ticket, so the loop number and range are checked again. With
        // 10 indices the claims start at 0, 4 and 8, the last one cut to 2.
        if (!ticket_.compare_exchange_weak(ticket, ticket + kChunk, std::memory_order_acq_rel)) continue;
        const int last = std::min(first + kChunk, count);
        for (int i = first; i < last; ++i) call(context, i, worker);
        if (finished_.fetch_add(last - first, std::memory_order_acq_rel) + (last - first) == count) {
            std::lock_guard lock(mutex_);  // the caller may be about to wait
            done_.notify_one();
        }
        ticket = ticket_.load(std::memory_order_acquire);
    }
}

void WorkerPool::work(int worker) {
    std::uint32_t seen = 0;
    for (;;) {
        Call call;
        void* context;
        int count;
        {
            std::unique_lock lock(mutex_);
            // Comparing loop numbers rather than waiting for a bare signal lets a worker that was
            // busy during the notify still find the loop.
            wake_.wait(lock, [&] { return stopping_ || loop_ != seen; });
            if (stopping_) return;
            seen = loop_;
            call = call_;
            context = context_;
            count = count_;
        }
        takeIndices(seen, call, context, count, worker);
    }
}

}  // namespace platform
