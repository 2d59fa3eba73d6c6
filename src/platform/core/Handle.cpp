#include "platform/core/Handle.h"

#include <mutex>

namespace platform::lives {

std::atomic<Slot*> chunks[kChunks];

namespace {

// Slots are taken and freed on whichever thread makes and ends a target (the balance runs play
// several games at once), so the free list and the making of chunks take a lock; reading a
// generation takes none.
std::mutex freeListLock;
std::uint32_t firstFree = 0;  // 0: none free
std::uint32_t slotsMade = 1;  // slot 0 is never handed out

}  // namespace

std::uint32_t take() {
    std::lock_guard lock(freeListLock);
    if (firstFree != 0) {
        const std::uint32_t slot = firstFree;
        firstFree =
            chunks[slot / kSlotsPerChunk].load(std::memory_order_relaxed)[slot % kSlotsPerChunk].nextFree;
        return slot;
    }
    const std::uint32_t slot = slotsMade;
    if (slot / kSlotsPerChunk >= kChunks) throw std::length_error("too many live objects at once");
    if (slot % kSlotsPerChunk == 0 || slot == 1) {
        // The chunk is made once and kept for the program's life: handles read it on any thread.
        std::atomic<Slot*>& chunk = chunks[slot / kSlotsPerChunk];
        if (!chunk.load(std::memory_order_relaxed))
            chunk.store(new Slot[kSlotsPerChunk], std::memory_order_release);
    }
    ++slotsMade;
    return slot;
}

void release(std::uint32_t slot) {
    Slot& entry = chunks[slot / kSlotsPerChunk].load(std::memory_order_relaxed)[slot % kSlotsPerChunk];
    std::lock_guard lock(freeListLock);
    // Skips 0 on the way round, so that no life's generation is the one a default handle holds.
    const std::uint32_t next = entry.generation.load(std::memory_order_relaxed) + 1;
    entry.generation.store(next == 0 ? 1 : next, std::memory_order_relaxed);
    entry.nextFree = firstFree;
    firstFree = slot;
}

}  // namespace platform::lives
