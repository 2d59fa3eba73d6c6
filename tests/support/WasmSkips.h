#pragma once
// The suites also run as wasm under node, which starts no processes, sends no signals, has no
// threads (so no audio thread either), no gamepads, no pipes or devices that it tells from plain files, and
// cannot set a file's times: the tests that need one skip there and say which, or leave out the one check.
// Elsewhere these do nothing.
#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#define SKIP_WITHOUT_PROCESSES() GTEST_SKIP() << "the wasm build starts no processes and sends no signals"
#define SKIP_WITHOUT_AUDIO_THREAD() GTEST_SKIP() << "the wasm build has no audio thread"
#define SKIP_WITHOUT_THREADS() GTEST_SKIP() << "the wasm build has no threads"
#define SKIP_WITHOUT_GAMEPADS() GTEST_SKIP() << "the wasm build under node has no gamepads for SDL"
#define SKIP_WITHOUT_SPECIAL_FILES()                                                                      \
    GTEST_SKIP() << "node's file system under the wasm build reads a pipe or a device as an empty plain " \
                    "file"
inline constexpr bool kCanSetFileTimes = false;
#else
#define SKIP_WITHOUT_PROCESSES() static_cast<void>(0)
#define SKIP_WITHOUT_AUDIO_THREAD() static_cast<void>(0)
#define SKIP_WITHOUT_THREADS() static_cast<void>(0)
#define SKIP_WITHOUT_GAMEPADS() static_cast<void>(0)
#define SKIP_WITHOUT_SPECIAL_FILES() static_cast<void>(0)
inline constexpr bool kCanSetFileTimes = true;
#endif
