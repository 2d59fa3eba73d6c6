#pragma once
// The sound device through SDL2_mixer. Without a device the game runs silent: open() fails
// quietly but for one warning, and everything that would play simply does not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "app/sound/Limiter.h"
#include "app/sound/MixerLibrary.h"

namespace app {

/// What the device plays: frames per second, SDL's sample format and the channels of a frame.
struct DeviceFormat {
    int frequency = 44100;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
};

/// The bytes of a chunk in the device's format, written a piece at a time from float samples, so
/// that a long clip can be converted over several frames: resampled (linearly) to the device's
/// rate, scaled, clamped to -1..1, and spread over or mixed down to the device's channels.
class ChunkWriter {
  public:
    /// Whether the writer can write `format`'s samples (16-bit integers or 32-bit floats in the
    /// machine's byte order).
    static bool writes(const DeviceFormat& format);

    /// For `samples` (channel-interleaved, at `sampleRate`, with `channels`), each times `gain`;
    /// `samples` must stay in place until the writer is done. Nothing to write when the format
    /// is not one it writes or memory runs out.
    ChunkWriter(const DeviceFormat& format, std::span<const float> samples, int sampleRate, int channels,
                float gain);
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    /// Writes up to `work` more of the device's frames; true once all are written.
    bool advance(std::size_t work);
    bool done() const { return written_ == frames_; }
    /// The device's frames the chunk holds.
    std::size_t frames() const { return frames_; }
    /// What is written so far.
    std::span<const Uint8> bytes() const { return {bytes_, written_ * frameBytes_}; }
    /// Hands the bytes over (made by SDL_malloc, for the mixer to free); the writer keeps none.
    Uint8* release();

  private:
    DeviceFormat format_;
    std::span<const float> samples_;
    int channels_;
    float gain_;
    std::size_t sourceFrames_;
    std::uint64_t step_;  // source frames per device frame, in 32.32 fixed point
    std::size_t frames_ = 0;
    std::size_t frameBytes_ = 0;
    std::size_t written_ = 0;
    Uint8* bytes_ = nullptr;
};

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

    /// A chunk playing `samples` (channel-interleaved, -1..1, at `sampleRate`) times `gain`,
    /// converted to the device's format; nullptr when the device is closed or the samples are
    /// empty. Free it with mixer().freeChunk before the device closes.
    Mix_Chunk* makeChunk(std::span<const float> samples, int sampleRate, int channels,
                         float gain = 1.0f) const;
    /// The format chunks are converted to (only while the device is open).
    const DeviceFormat& format() const { return format_; }
    /// The chunk of what `writer` wrote (which must be done, for this device's format); nullptr
    /// when the device is closed or there was nothing to write. Free it as makeChunk's.
    Mix_Chunk* chunkOf(ChunkWriter& writer) const;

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
    DeviceFormat format_;
    bool open_ = false;
    bool failed_ = false;
    bool suspended_ = false;
};

/// `samples` as a 16-bit PCM WAV file held in memory (what the mixer's loader converts from).
std::string encodeWav(std::span<const float> samples, int sampleRate, int channels);

}  // namespace app
