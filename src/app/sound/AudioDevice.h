#pragma once
// The sound device through SDL2_mixer. Without a device the game runs silent: open() fails
// quietly but for one warning, and everything that would play simply does not.
#include <memory>
#include <span>
#include <string>

#include "app/sound/Limiter.h"
#include "app/sound/MixerLibrary.h"

namespace app {

class AudioDevice {
  public:
    /// Channels the mixer can sound at once.
    static constexpr int kChannels = 64;
    /// The share of its volume each channel is mixed at: the mixer's sum clips at full scale, and
    /// this leaves it 6 dB of room, which the limiter (Limiter.h) gives back.
    static constexpr float kMixHeadroom = 0.5f;
    /// The most the limited mix reaches: 1.5 dB under full scale.
    static constexpr float kMixCeiling = 0.84f;

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Opens the default output device. On failure logs one warning ("No audio device: the game
    /// runs silent" and SDL's reason) and returns false, then and on every later call; the game goes
    /// on without sound.
    bool open();
    bool isOpen() const { return open_; }
    /// The mixer's functions; only while the device is open.
    const MixerLibrary& mixer() const { return *mixer_; }

    /// A chunk playing `samples` (channel-interleaved, -1..1, at `sampleRate`), converted to the
    /// device's format; nullptr when the device is closed or the samples are empty. Free it with
    /// mixer().freeChunk before the device closes.
    Mix_Chunk* makeChunk(std::span<const float> samples, int sampleRate, int channels) const;

    /// The share of a source's volume its channel is given: kMixHeadroom while the limiter runs
    /// (it gives the level back), else all of it.
    float channelScale() const { return limiter_ ? kMixHeadroom : 1.0f; }

    /// Pauses or resumes every channel (the window lost or regained focus).
    void setSuspended(bool suspended);
    bool suspended() const { return suspended_; }

  private:
    static void SDLCALL limit(void* device, Uint8* stream, int length);

    const MixerLibrary* mixer_ = nullptr;
    std::unique_ptr<Limiter> limiter_;  // run on the audio thread once the device is open
    bool open_ = false;
    bool failed_ = false;
    bool suspended_ = false;
};

/// `samples` as a 16-bit PCM WAV file held in memory (what the mixer's loader converts from).
std::string encodeWav(std::span<const float> samples, int sampleRate, int channels);

}  // namespace app
