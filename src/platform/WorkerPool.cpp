/*
 * Shares the indices of one job between the calling thread, which is worker 0, and pool threads
 * started at the first job big enough to need them. A run publishes the job under the mutex,
 * raises the generation so that waiting threads see new work, takes chunks itself and returns once
 * the pool threads have reported back. The job's fields are read without the lock while indices
 * are taken, so only one run may be in progress at a time.
 */
#include "platform/WorkerPool.h"

#include <algorithm>

#include "platform/Threads.h"

namespace platform {

namespace {
constexpr int kChunk = 4;  // indices taken at a time: few enough to share the work out evenly
}  // namespace

WorkerPool::WorkerPool(int threads) : threads_(kHasThreads ? std::max(threads, 1) : 1) {}

WorkerPool::~WorkerPool() {
    {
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
    {
        std::lock_guard lock(mutex_);
        call_ = call;
        context_ = context;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        // Each pool thread counts as busy, even one that wakes too late to get an index, so run()
        // cannot return while a thread may still read the job.
        busy_ = threads_ - 1;
        ++generation_;
    }
    wake_.notify_all();
    takeIndices(0);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
}

void WorkerPool::takeIndices(int worker) {
    for (;;) {
        // Each claim is a chunk of its own: with count_ 10 they start at 0, 4 and 8, the last cut
        // to 8..9, and a claim of 12 ends the loop.
        const int first = next_.fetch_add(kChunk, std::memory_order_relaxed);
        if (first >= count_) return;
        const int last = std::min(first + kChunk, count_);
        for (int i = first; i < last; ++i) call_(context_, i, worker);
    }
}

void WorkerPool::work(int worker) {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
        }
        takeIndices(worker);
        bool last;
        {
            std::lock_guard lock(mutex_);
            last = --busy_ == 0;
        }
        if (last) done_.notify_one();
    }
}

}  // namespace platform
