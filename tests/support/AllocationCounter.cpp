// Counts heap allocations so that tests and benchmarks can show a hot path makes none: on this
// thread, and on every thread (worker threads, the save writer, the query threads). Where the C
// library lets a program stand in for malloc (glibc, no sanitizer), the C allocation calls of the
// libraries underneath (Box2D's, the C++ library's) are counted too. While sites are recorded,
// each counted allocation also keeps its call stack, so that a test can say where they came from.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/TestGame.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_NO_MALLOC_COUNT 1
#endif
#endif
#if defined(__GLIBC__) && !defined(QUORVANE_NO_MALLOC_COUNT)
#define QUORVANE_COUNTS_MALLOC 1
#endif
#if defined(__GLIBC__) && __has_include(<execinfo.h>) && __has_include(<dlfcn.h>) && __has_include(<cxxabi.h>)
#define QUORVANE_RECORDS_SITES 1
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#endif

namespace {

thread_local long long allocations = 0;
std::atomic<long long> allThreads{0};

// Call stacks of the allocations made while recording: fixed storage, so that recording itself
// allocates nothing; what does not fit is counted but not kept.
constexpr int kSiteDepth = 24;
constexpr int kMostSites = 4096;
struct Site {
    void* frames[kSiteDepth];
    int depth;
    std::size_t bytes;  // what was asked for: where no stack is kept, the size still tells a lot
};
Site sites[kMostSites];
std::atomic<int> sitesTaken{0};
std::atomic<bool> recording{false};
thread_local bool insideRecord = false;

void counted(std::size_t bytes) {
    ++allocations;
    allThreads.fetch_add(1, std::memory_order_relaxed);
    if (!recording.load(std::memory_order_relaxed) || insideRecord) return;
    insideRecord = true;  // unwinding may allocate the first time it runs on a thread
    const int slot = sitesTaken.fetch_add(1, std::memory_order_relaxed);
    if (slot < kMostSites) {
        sites[slot].bytes = bytes;
#ifdef QUORVANE_RECORDS_SITES
        sites[slot].depth = backtrace(sites[slot].frames, kSiteDepth);
#else
        sites[slot].depth = 0;
#endif
    }
    insideRecord = false;
}

}  // namespace

namespace testing_support {

long long allocationCount() {
    return allocations;
}

long long allocationCountAllThreads() {
    return allThreads.load(std::memory_order_relaxed);
}

void recordAllocationSites(bool on, bool forget) {
    if (on && forget) {
#ifdef QUORVANE_RECORDS_SITES
        void* warm[2];
        insideRecord = true;
        backtrace(warm, 2);  // loads the unwinder now, not inside the first recorded allocation
        insideRecord = false;
#endif
        sitesTaken.store(0);
    }
    recording.store(on);
}

long long allocationsMadeBy(std::string_view library, std::string_view namePrefix) {
    long long n = 0;
#ifdef QUORVANE_RECORDS_SITES
    const int taken = std::min(sitesTaken.load(), kMostSites);
    for (int i = 0; i < taken; ++i) {
        // Frame 0 is the counter, 1 the allocation function, 2 the code that called it.
        Dl_info info{};
        if (sites[i].depth <= 2 || !dladdr(sites[i].frames[2], &info)) continue;
        if (info.dli_fname && std::string_view(info.dli_fname).find(library) != std::string_view::npos) {
            ++n;
        } else if (info.dli_sname) {
            // Linked into the program: known by the names the program exports.
            int status = 0;
            std::unique_ptr<char, void (*)(void*)> name(
                abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), std::free);
            const std::string_view function = status == 0 ? name.get() : info.dli_sname;
            if (function.starts_with(namePrefix)) ++n;
        }
    }
#else
    static_cast<void>(library);
    static_cast<void>(namePrefix);
#endif
    return n;
}

std::string describeAllocationSites(int most) {
    const bool was = recording.exchange(false);
    std::ostringstream out;
#ifdef QUORVANE_RECORDS_SITES
    const int taken = std::min(sitesTaken.load(), kMostSites);
    std::map<std::vector<void*>, int> counts;
    for (int i = 0; i < taken; ++i)
        ++counts[std::vector<void*>(sites[i].frames, sites[i].frames + sites[i].depth)];
    std::vector<std::pair<int, std::vector<void*>>> ranked;
    for (auto& [stack, n] : counts) ranked.emplace_back(n, stack);
    std::sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first > b.first; });
    if (static_cast<int>(ranked.size()) > most) ranked.resize(static_cast<std::size_t>(most));
    if (!ranked.empty()) out << "(addr2line -f -C -i -e MODULE OFFSET names a frame and its line)\n";
    for (auto& [n, stack] : ranked) {
        out << n << " allocation(s) at:\n";
        // Frame 0 is the counter, 1 the allocation function itself.
        for (std::size_t f = 2; f < stack.size(); ++f) {
            Dl_info info{};
            out << "    ";
            if (dladdr(stack[f], &info) && info.dli_fname) {
                if (info.dli_sname) {
                    int status = 0;
                    std::unique_ptr<char, void (*)(void*)> name(
                        abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), std::free);
                    out << (status == 0 ? name.get() : info.dli_sname) << " ";
                }
                // The module and offset, for addr2line -f -C -i -e MODULE OFFSET.
                const auto offset = reinterpret_cast<std::uintptr_t>(stack[f]) -
                                    reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
                out << "(" << info.dli_fname << " +0x" << std::hex << offset << std::dec << ")\n";
            } else {
                out << stack[f] << "\n";
            }
        }
    }
    if (sitesTaken.load() > kMostSites) out << "(only the first " << kMostSites << " were kept)\n";
#else
    static_cast<void>(most);
    out << "(this build records no call stacks; the sizes asked for:";
    const int taken = std::min(sitesTaken.load(), kMostSites);
    for (int i = 0; i < taken && i < 64; ++i) out << " " << sites[i].bytes;
    out << ")\n";
#endif
    recording.store(was);
    return out.str();
}

}  // namespace testing_support

#ifdef QUORVANE_COUNTS_MALLOC
// glibc's own allocator under the C allocation calls, so that Box2D's and the C++ library's calls
// to malloc are counted with the rest.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    counted(size);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    counted(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    counted(size);
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    counted(size);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    counted(size);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    counted(size);
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
}

namespace {
void* allocateUncounted(std::size_t size) {
    return __libc_malloc(size ? size : 1);
}
void releaseUncounted(void* p) {
    __libc_free(p);
}
}  // namespace
#else
namespace {
void* allocateUncounted(std::size_t size) {
    return std::malloc(size ? size : 1);
}
void releaseUncounted(void* p) {
    std::free(p);
}
}  // namespace
#endif

void* operator new(std::size_t size) {
    counted(size);
    if (void* p = allocateUncounted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    counted(size);
    return allocateUncounted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    releaseUncounted(p);
}
void operator delete[](void* p) noexcept {
    releaseUncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    releaseUncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    releaseUncounted(p);
}
