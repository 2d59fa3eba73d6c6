#pragma once
// Whether this build may start threads. The browser build has none (it defines
// QUORVANE_NO_THREADS): work that would go to a worker thread runs on the main thread there.

namespace platform {

#ifdef QUORVANE_NO_THREADS
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

}  // namespace platform
