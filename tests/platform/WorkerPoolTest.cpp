// The query threads' pool: every index of every loop runs exactly once, on some thread, and the
// loop is over when forEach returns, however late a thread wakes for it.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/core/WorkerPool.h"

using platform::WorkerPool;

TEST(WorkerPool, RunsEveryIndexOfEveryLoopExactlyOnceBeforeReturning) {
    for (int threads : {1, 2, 8}) {
        WorkerPool pool(threads);
        std::vector<std::atomic<int>> runs(997);
        std::vector<int> workers(997, -1);
        for (int loop = 0; loop < 300; ++loop) {
            const int count = loop % 3 == 0 ? 3 : static_cast<int>(runs.size()) - loop;  // small loops too
            auto job = [&](int index, int worker) {
                runs[static_cast<std::size_t>(index)].fetch_add(1);
                workers[static_cast<std::size_t>(index)] = worker;
            };
            pool.forEach(count, job);
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(runs[static_cast<std::size_t>(i)].exchange(0), 1)
                    << threads << " threads, loop " << loop;
                ASSERT_GE(workers[static_cast<std::size_t>(i)], 0);
                ASSERT_LT(workers[static_cast<std::size_t>(i)], pool.threads());
            }
            for (std::size_t i = static_cast<std::size_t>(count); i < runs.size(); ++i)
                ASSERT_EQ(runs[i].load(), 0);
        }
    }
}
