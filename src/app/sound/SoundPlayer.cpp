#include "app/sound/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/sound/SoundSynth.h"
#include "platform/core/Threads.h"

namespace app {

/// One clip made for the device a piece at a time: synthesised first when it carries only its
/// length, then converted to the device's format.
class ClipMaking {
  public:
    ClipMaking(const AudioDevice& device, const platform::SoundClip& clip)
        : device_(device),
          clip_(clip),
          sound_(clip.samples.empty() ? SoundMaking(clip.name) : SoundMaking("")) {}

    /// Goes on for about `work` samples; true once finish() has the chunk ready.
    bool advance(std::size_t work) {
        if (!sound_.done()) return sound_.advance(work) && !writes();
        if (!writer_) {
            if (!writes()) return true;
            writer_ = std::make_unique<ChunkWriter>(device_.format(), samples(), clip_.sampleRate,
                                                    clip_.channels, gain());
        }
        return writer_->advance(work);
    }
    /// The chunk (nullptr when there is nothing to play or the device is closed), once advance()
    /// said so.
    Mix_Chunk* finish() {
        if (writer_) return device_.chunkOf(*writer_);
        return device_.makeChunk(samples(), clip_.sampleRate, clip_.channels, gain());
    }

  private:
    bool writes() const {
        return device_.isOpen() && ChunkWriter::writes(device_.format()) && !samples().empty();
    }
    std::span<const float> samples() const {
        return clip_.samples.empty() ? sound_.unscaled() : clip_.samples;
    }
    float gain() const { return clip_.samples.empty() ? sound_.gain() : 1.0f; }

    const AudioDevice& device_;
    const platform::SoundClip& clip_;
    SoundMaking sound_;
    std::unique_ptr<ChunkWriter> writer_;
};

namespace {
/// Samples' worth of making between two looks at the clock.
constexpr std::size_t kMakingSlice = 2048;
/// As much making as it takes.
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

/// The clip in the device's format, made in one go.
Mix_Chunk* convert(const AudioDevice& device, const platform::SoundClip& clip) {
    ClipMaking making(device, clip);
    while (!making.advance(kAll)) continue;  // the sound, then its conversion
    return making.finish();
}
}  // namespace

SoundPlayer::Job::~Job() = default;

SoundPlayer::SoundPlayer(AudioDevice& device, bool spreadOverFrames)
    : device_(device), spread_(spreadOverFrames), channelOwner_(AudioDevice::kChannels, 0) {}

SoundPlayer::~SoundPlayer() {
    stopWorker();
    if (!device_.isOpen()) return;  // a closed device made no chunks
    device_.mixer().haltChannel(-1);
    for (CachedChunk& c : chunks_) device_.mixer().freeChunk(c.chunk);
    for (const auto& job : jobs_)
        if (job->state == Job::kDone && !job->taken && job->chunk) device_.mixer().freeChunk(job->chunk);
}

void SoundPlayer::prepare(const platform::AudioMixer& mixer, std::span<const std::string_view> names) {
    if (!device_.isOpen()) return;  // nothing would play them
    for (std::string_view name : names)
        if (platform::ClipRef clip = mixer.findClip(name)) chunkFor(clip.get(), mixer);
}

void SoundPlayer::prepareInBackground(const platform::AudioMixer& mixer,
                                      std::span<const std::string_view> names) {
    if (!device_.isOpen() || worker_.joinable() || (!spread_ && !platform::kHasThreads) || !jobs_.empty())
        return prepare(mixer, names);
    for (std::string_view name : names)
        if (platform::ClipRef clip = mixer.findClip(name)) {
            jobs_.push_back(std::make_unique<Job>());
            jobs_.back()->clip = std::move(clip);
        }
    if (spread_) return;  // sync() makes them
    // The jobs stay put from here on: the worker and the game share them, and only their states
    // change.
    worker_ = std::thread([this] {
        for (const auto& job : jobs_) {
            if (stopping_) return;
            int waiting = Job::kWaiting;
            if (!job->state.compare_exchange_strong(waiting, Job::kConverting)) continue;
            job->chunk = convert(device_, *job->clip);
            {
                std::lock_guard lock(jobsMutex_);
                job->state = Job::kDone;
            }
            jobDone_.notify_all();
        }
    });
}

bool SoundPlayer::prepared() const {
    return std::all_of(jobs_.begin(), jobs_.end(), [](const auto& job) { return job->state == Job::kDone; });
}

void SoundPlayer::finish(Job& job) {
    if (spread_) {
        makeSomeOf(job, kAll);
        return;
    }
    int waiting = Job::kWaiting;
    if (job.state.compare_exchange_strong(waiting, Job::kConverting)) {
        job.chunk = convert(device_, *job.clip);
        job.state = Job::kDone;
        return;
    }
    std::unique_lock lock(jobsMutex_);
    jobDone_.wait(lock, [&job] { return job.state == Job::kDone; });
}

bool SoundPlayer::makeSomeOf(Job& job, std::size_t work) {
    if (job.state == Job::kDone) return true;
    if (!job.making) {
        job.making = std::make_unique<ClipMaking>(device_, *job.clip);
        job.state = Job::kConverting;
    }
    while (!job.making->advance(work))
        if (work != kAll) return false;
    job.chunk = job.making->finish();
    job.making.reset();
    job.state = Job::kDone;
    return true;
}

void SoundPlayer::makeSome() {
    if (!spread_ || jobs_.empty()) return;
    if (!firstFrameShown_) {  // the first frame shows without waiting for any sound
        firstFrameShown_ = true;
        return;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + kMakingPerFrame;
    do {
        Job* next = nullptr;
        for (const auto& job : jobs_)
            if (job->state != Job::kDone && (!next || (job->wanted && !next->wanted))) next = job.get();
        if (!next) return;
        makeSomeOf(*next, kMakingSlice);
    } while (Clock::now() < until);
}

bool SoundPlayer::madeLater(const platform::SoundClip* clip) {
    if (!spread_ || !clip || clip->frameCount() <= kMadeAtOnceFrames) return false;
    for (const auto& job : jobs_)
        if (job->clip.get() == clip) {
            if (job->state == Job::kDone) return false;
            job->wanted = true;
            return true;
        }
    return false;
}

void SoundPlayer::stopWorker() {
    if (!worker_.joinable()) return;
    stopping_ = true;
    worker_.join();
}

Mix_Chunk* SoundPlayer::chunkFor(const platform::SoundClip* clip, const platform::AudioMixer& mixer) {
    if (!clip) return nullptr;
    for (const CachedChunk& c : chunks_)
        if (c.clip == clip) return c.chunk;
    Mix_Chunk* chunk = nullptr;
    platform::ClipRef keep;
    auto job = std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& j) { return j->clip.get() == clip; });
    if (job != jobs_.end()) {
        finish(**job);
        (*job)->taken = true;
        chunk = (*job)->chunk;
        keep = (*job)->clip;
    } else {
        chunk = convert(device_, *clip);
        keep = mixer.findClip(clip->name);
        if (keep.get() != clip) keep.reset();
    }
    if (!chunk) return nullptr;
    chunks_.push_back({std::move(keep), clip, chunk});
    return chunk;
}

SoundPlayer::Tracked& SoundPlayer::track(platform::AudioSource& source) {
    for (Tracked& t : tracked_)
        if (t.source.get() == &source) return t;
    tracked_.push_back({});
    tracked_.back().source = platform::Handle<platform::AudioSource>(&source);
    return tracked_.back();
}

bool SoundPlayer::ownsChannel(const Tracked& t) const {
    return t.channel >= 0 && channelOwner_[static_cast<std::size_t>(t.channel)] == t.serial;
}

void SoundPlayer::halt(Tracked& t) {
    if (ownsChannel(t)) device_.mixer().haltChannel(t.channel);
    t.channel = -1;
    t.paused = false;
}

void SoundPlayer::sync(const platform::AudioMixer& mixer) {
    if (!device_.isOpen() || suspended_) return;
    const MixerLibrary& mix = device_.mixer();
    for (Tracked& t : tracked_) t.seen = false;
    for (platform::AudioSource* source : mixer.sources()) {
        if (!source || !source->alive()) continue;
        Tracked& t = track(*source);
        t.seen = true;
        const platform::SoundClip* clip = source->clip();
        const bool sounding = source->isPlaying() || source->isPaused();
        if (!sounding) {
            halt(t);
            t.playCount = source->playCount();
            continue;
        }
        // A new play request (or a new clip) starts over; a clip that simply ran out is not replayed.
        if (source->playCount() != t.playCount || clip != t.clip) {
            halt(t);
            if (madeLater(clip)) continue;  // it starts once made
            t.playCount = source->playCount();
            t.clip = clip;
            if (Mix_Chunk* chunk = chunkFor(clip, mixer)) {
                t.serial = nextSerial_++;
                t.channel = mix.playChannel(-1, chunk, source->loop ? -1 : 0, -1);
                if (t.channel >= 0 && t.channel < AudioDevice::kChannels)
                    channelOwner_[static_cast<std::size_t>(t.channel)] = t.serial;
                else
                    t.channel = -1;  // every channel busy: this sound is dropped
            }
        }
        if (!ownsChannel(t)) continue;
        if (source->isPaused() != t.paused) {
            t.paused = source->isPaused();
            if (t.paused)
                mix.pause(t.channel);
            else
                mix.resume(t.channel);
        }
        mix.volume(t.channel, static_cast<int>(std::lround(source->audibleVolume() * device_.channelScale() *
                                                           MIX_MAX_VOLUME)));
    }
    // Sources that went away (destroyed, or their scene unloaded) fall silent.
    for (Tracked& t : tracked_)
        if (!t.seen) halt(t);
    std::erase_if(tracked_, [](const Tracked& t) { return !t.seen; });
    makeSome();
}

void SoundPlayer::setSuspended(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    device_.setSuspended(suspended);
    if (suspended) return;
    // Resuming the device resumed every channel; those whose source is paused stay paused.
    for (const Tracked& t : tracked_)
        if (t.paused && ownsChannel(t)) device_.mixer().pause(t.channel);
}

}  // namespace app
