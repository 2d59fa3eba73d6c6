#pragma once
// Plays the engine's audio model through the sound device: every live audio source of the running
// scene gets a mixer channel while it plays, at its audible volume (its volume, mute and the master
// volume), looping or not, paused and resumed with it, restarted on each new play request.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/sound/AudioDevice.h"
#include "platform/core/Audio.h"
#include "platform/core/Handle.h"

namespace app {

class SoundPlayer {
  public:
    /// Plays through `device`, which must outlive the player. With the device closed it does nothing.
    explicit SoundPlayer(AudioDevice& device);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    /// Converts every clip of `mixer`'s library named in `names` now, so that no clip is converted
    /// during play.
    void prepare(const platform::AudioMixer& mixer, std::span<const std::string_view> names);
    /// The same on a worker thread, in the order named, so that the game does not wait for it to
    /// start: a clip played before the worker reached it is converted then, one that the worker is
    /// converting is waited for. Without threads (the browser) it is prepare().
    void prepareInBackground(const platform::AudioMixer& mixer, std::span<const std::string_view> names);

    /// Brings the device's channels in line with `mixer`'s sources (once per frame, after it).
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
    /// kWaiting to kConverting converts it.
    struct Job {
        static constexpr int kWaiting = 0, kConverting = 1, kDone = 2;
        platform::ClipRef clip;
        std::atomic<int> state{kWaiting};
        Mix_Chunk* chunk = nullptr;  // once kDone
        bool taken = false;          // moved into chunks_ (main thread only)
    };

    Tracked& track(platform::AudioSource& source);
    /// Runs `job` if nobody has yet; waits for it when the worker is running it.
    void finish(Job& job);
    void stopWorker();
    bool ownsChannel(const Tracked& t) const;
    void halt(Tracked& t);
    Mix_Chunk* chunkFor(const platform::SoundClip* clip, const platform::AudioMixer& mixer);

    AudioDevice& device_;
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
