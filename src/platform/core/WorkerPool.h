#pragma once
// A few threads that run one parallel loop at a time: forEach(count, job) calls job(index, worker)
// for every index below `count`, spread over the pool's threads with the calling thread taking
// part, and returns when all are done. Each index runs exactly once, on some thread; `worker`
// (0 .. threads() - 1) names the thread, so a job can use scratch space of its own. The threads
// start with the first loop and wait between loops; nothing is allocated per loop.
//
// Built without threads (a browser build with no thread support), or made with one thread, the
// loop runs on the calling thread alone.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class WorkerPool {
  public:
    /// `threads` in all, the calling thread included; at least 1.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return threads_; }
    /// Starts the threads now (the first loop that needs them would, and starting takes the heap).
    void startThreads() {
        if (threads_ > 1 && pool_.empty()) start();
    }

    template <class Job>
    void forEach(int count, Job& job) {
        run(
            count, [](void* context, int index, int worker) { (*static_cast<Job*>(context))(index, worker); },
            &job);
    }

    /// Threads a pool may use on this machine: its processors, at most `cap`; 1 without threads.
    static int available(int cap);

  private:
    using Call = void (*)(void* context, int index, int worker);
    void run(int count, Call call, void* context);
    void start();
    void work(int worker);
    void takeIndices(std::uint32_t loop, Call call, void* context, int count, int worker);

    int threads_;
    std::vector<std::thread> pool_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::uint32_t loop_ = 0;  // loops started; a waiting thread wakes when it moves on
    bool stopping_ = false;
    Call call_ = nullptr;
    void* context_ = nullptr;
    int count_ = 0;
    // The loop's number and its next index in one word, so that a thread that wakes late for a
    // loop already done takes nothing from the next: the caller waits for the work, not for the
    // threads to turn up.
    std::atomic<std::uint64_t> ticket_{0};
    std::atomic<int> finished_{0};  // indices done in the current loop
};

}  // namespace platform
