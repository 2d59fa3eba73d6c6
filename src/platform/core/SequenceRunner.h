#pragma once
// Runs the timed sequences of one scene. Components start and stop them through their own
// startSequence/stopSequence; the engine resumes them once per frame.
#include <vector>

#include "platform/core/Sequence.h"

namespace platform {

class Component;
struct Time;

class SequenceRunner {
  public:
    explicit SequenceRunner(const Time& time);
    ~SequenceRunner();
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;

    /// Runs the first step of `sequence` at once; keeps it when it suspends.
    SequenceHandle start(Component& owner, Sequence sequence);
    void stop(SequenceHandle handle);
    void stopAllOf(const Component& owner);
    bool isRunning(SequenceHandle handle) const;
    std::size_t runningCount() const;

    /// Resumes every sequence whose wait has ended (the frame's sequence update).
    void resumeDue();

    double clock() const;
    std::uint64_t frame() const;

  private:
    struct Entry {
        std::uint64_t id;
        Sequence::Coroutine coroutine;
        Component* owner;
        bool executing = false;
        bool stopped = false;
    };

    void step(std::size_t index);
    void finish(Entry& entry);
    void compact();

    const Time& time_;
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    int depth_ = 0;  // nesting of start/resume calls; entries are compacted only at depth 0
};

}  // namespace platform
