#pragma once
// Plays the engine's audio model through the sound device: every live audio source of the running
// scene gets a mixer channel while it plays, at its audible volume (its volume, mute and the master
// volume), looping or not, paused and resumed with it, restarted on each new play request.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/sound/AudioDevice.h"
#include "platform/core/Audio.h"
#include "platform/core/Handle.h"
#include "platform/core/Threads.h"

namespace app {

class ClipMaking;

class SoundPlayer {
  public:
    /// How much of a frame's time sync() gives to making clips, where they are made over frames.
    static constexpr std::chrono::microseconds kMakingPerFrame{4000};
    /// Clips up to this long (frames at their rate) are made at once when played before they were
    /// made; longer ones (the music) start once made over the next frames.
    static constexpr std::size_t kMadeAtOnceFrames = 2 * 44100;

    /// Plays through `device`, which must outlive the player. With the device closed it does
    /// nothing. With `spreadOverFrames`, what prepareInBackground() names is made a slice of each
    /// frame at a time instead of on a worker thread (the browser has no threads).
    explicit SoundPlayer(AudioDevice& device, bool spreadOverFrames = !platform::kHasThreads);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    /// Converts every clip of `mixer`'s library named in `names` now, so that no clip is converted
    /// during play.
    void prepare(const platform::AudioMixer& mixer, std::span<const std::string_view> names);
    /// The same in the background, in the order named, so that the game does not wait for it to
    /// start. On a worker thread: a clip played before the worker reached it is converted then,
    /// one that the worker is converting is waited for. Spread over frames: from the second
    /// sync() on, each gives kMakingPerFrame to it; a clip played before it is made is made then
    /// if it is short, and goes first and starts once made if it is long.
    void prepareInBackground(const platform::AudioMixer& mixer, std::span<const std::string_view> names);
    /// Whether every clip prepareInBackground() named is made.
    bool prepared() const;

    /// Brings the device's channels in line with `mixer`'s sources (once per frame, after it),
    /// then, where clips are made over frames, makes some.
    void sync(const platform::AudioMixer& mixer);

    /// Pauses all sound (the game went to the background) or brings it back as the sources stand.
    void setSuspended(bool suspended);

  private:
    struct Tracked {
        platform::Handle<platform::AudioSource> source;
        std::uint64_t serial = 0;     // this play on its channel, to tell it from a later owner's
        std::uint64_t playCount = 0;  // the source's play request that the channel plays
        const platform::SoundClip* clip = nullptr;
        int channel = -1;
        bool paused = false;
        bool seen = false;
    };
    struct CachedChunk {
        platform::ClipRef keep;  // holds the clip so that its address is not reused
        const platform::SoundClip* clip;
        Mix_Chunk* chunk;
    };

    /// A clip that the worker converts unless the game needs it first; whoever takes it from
    /// kWaiting to kConverting converts it. Spread over frames, the main thread alone makes it,
    /// a slice at a time, in `making`.
    struct Job {
        static constexpr int kWaiting = 0, kConverting = 1, kDone = 2;
        platform::ClipRef clip;
        std::atomic<int> state{kWaiting};
        std::unique_ptr<ClipMaking> making;
        Mix_Chunk* chunk = nullptr;  // once kDone
        bool taken = false;          // moved into chunks_ (main thread only)
        bool wanted = false;         // a source waits for it: made before the others
        ~Job();
    };

    Tracked& track(platform::AudioSource& source);
    /// Runs `job` if nobody has yet; waits for it when the worker is running it.
    void finish(Job& job);
    /// Makes up to `work` more of `job` on this thread; true once it is done.
    bool makeSomeOf(Job& job, std::size_t work);
    /// Spread over frames: makes clips for kMakingPerFrame, those that sources wait for first.
    void makeSome();
    /// Spread over frames: true (and `clip` goes first) when `clip` is too long to make at once
    /// and not made yet.
    bool madeLater(const platform::SoundClip* clip);
    void stopWorker();
    bool ownsChannel(const Tracked& t) const;
    void halt(Tracked& t);
    Mix_Chunk* chunkFor(const platform::SoundClip* clip, const platform::AudioMixer& mixer);

    AudioDevice& device_;
    const bool spread_;
    bool firstFrameShown_ = false;
    std::vector<Tracked> tracked_;
    std::vector<CachedChunk> chunks_;
    std::vector<std::unique_ptr<Job>> jobs_;
    std::mutex jobsMutex_;
    std::condition_variable jobDone_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
    std::vector<std::uint64_t> channelOwner_;  // serial of the play each channel was given last
    std::uint64_t nextSerial_ = 1;
    bool suspended_ = false;
};

}  // namespace app
