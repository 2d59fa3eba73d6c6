#pragma once
// Whether this build may start threads. A browser build without thread support has none: work
// that would go to a worker thread runs on the calling thread there.

namespace platform {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

}  // namespace platform
