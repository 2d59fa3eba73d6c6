/*
 * Opens the output through SDL2_mixer, turns float samples into chunks in the device's own format
 * and limits the finished mix. A successful open() comes first, since it supplies the mixer's
 * functions and the format that conversions aim for. A chunk is then made in one go by makeChunk,
 * or by a caller that steps a ChunkWriter and hands it to chunkOf; formats the writer cannot
 * produce go through a WAV image instead. The limiter runs in the mixer's callback, so it exists
 * before the callback is registered and outlives its removal.
 */
#include "app/sound/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Log.h"

namespace app {

namespace {
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
// Low half first, so 44100 (0xAC44) goes out as the bytes 44 AC 00 00, whatever the machine's own
// order.
void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}
}  // namespace

std::string encodeWav(std::span<const float> samples, int sampleRate, int channels) {
    channels = std::max(channels, 1);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own tag and length field, 8 of the header's 44 bytes.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // integer PCM
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second: 44100 frames of 2 channels at 2 bytes each give 176400.
    put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
    put16(out, static_cast<std::uint16_t>(channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float s : samples) {
        // NaN and infinities become silence, because clamp lets NaN through and lround has no
        // usable result for it.
        const float clamped = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0f))));
    }
    return out;
}

// The callback is removed while limiter_ still exists, as members are destroyed only after this
// body. A device that never opened has nothing to undo: open() already rolled back its own
// failure.
AudioDevice::~AudioDevice() {
    if (!open_) return;
    mixer_->haltChannel(-1);
    mixer_->setPostMix(nullptr, nullptr);
    mixer_->closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::open() {
    if (open_) return true;
    if (failed_) return false;  // one attempt, one warning
    std::string reason;
    const MixerLibrary* mixer = loadMixerLibrary(reason);
    if (!mixer) {
        // the reason is the library's
    } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
    } else if (mixer->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        reason = Mix_GetError();
        // Balances the SDL_InitSubSystem that succeeded just above; the destructor will not do it,
        // as open_ stays false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        mixer->allocateChannels(kChannels);
        mixer_ = mixer;
        open_ = true;
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        if (mixer->queryFormat(&frequency, &format, &channels)) format_ = {frequency, format, channels};
        // The mixer keeps 16-bit samples (it may change the rate or the channels, not that).
        if (format_.format == AUDIO_S16SYS) {
            Limiter::Settings settings;
            settings.sampleRate = frequency;
            settings.channels = channels;
            // Undoes channelScale(): a source mixed at 0.5 comes back to its full level with a
            // gain of 2.
            settings.gain = 1.0f / kMixHeadroom;
            settings.ceiling = kMixCeiling;
            limiter_ = std::make_unique<Limiter>(settings);
            // Registered last, because the audio thread may call limit() at once and it uses
            // limiter_ without a check.
            mixer->setPostMix(&AudioDevice::limit, this);
        }
        return true;
    }
    failed_ = true;
    platform::Log::warning("No audio device: the game runs silent (" + reason + ")");
    return false;
}

// Runs on the audio thread. `length` counts bytes, hence the division by 2; the cast to 16-bit
// samples holds because open() registers this only for AUDIO_S16SYS.
void SDLCALL AudioDevice::limit(void* device, Uint8* stream, int length) {
    auto& self = *static_cast<AudioDevice*>(device);
    self.limiter_->process({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2});
}

Mix_Chunk* AudioDevice::makeChunk(std::span<const float> samples, int sampleRate, int channels,
                                  float gain) const {
    if (!open_ || samples.empty()) return nullptr;
    if (ChunkWriter::writes(format_)) {
        ChunkWriter writer(format_, samples, sampleRate, channels, gain);
        writer.advance(writer.frames());
        return chunkOf(writer);
    }
    // A format of another kind: the mixer's own loader converts from a WAV file.
    std::vector<float> scaled(samples.begin(), samples.end());
    // The gain goes in before encodeWav clamps, the same order as in ChunkWriter.
    for (float& s : scaled) s *= gain;
    const std::string wav = encodeWav(scaled, sampleRate, channels);
    // SDL reads straight from `wav` without copying, so the string must live until loadWav
    // returns; the 1 passed there makes the mixer close `rw`.
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    return rw ? mixer_->loadWav(rw, 1) : nullptr;
}

Mix_Chunk* AudioDevice::chunkOf(ChunkWriter& writer) const {
    // A writer with no frames also counts as done, so the empty case needs its own test.
    if (!open_ || !writer.done() || writer.frames() == 0) return nullptr;
    const auto length = static_cast<Uint32>(writer.bytes().size());
    Uint8* bytes = writer.release();
    Mix_Chunk* chunk = mixer_->quickLoadRaw(bytes, length);
    if (!chunk) {
        // The writer gave up the bytes in release(), so nobody else would free them.
        SDL_free(bytes);
        return nullptr;
    }
    chunk->allocated = 1;  // the mixer frees the bytes with the chunk
    return chunk;
}

bool ChunkWriter::writes(const DeviceFormat& format) {
    return (format.format == AUDIO_S16SYS || format.format == AUDIO_F32SYS) && format.channels > 0 &&
           format.frequency > 0;
}

ChunkWriter::ChunkWriter(const DeviceFormat& format, std::span<const float> samples, int sampleRate,
                         int channels, float gain)
    : format_(format),
      samples_(samples),
      channels_(std::max(channels, 1)),
      gain_(gain),
      sourceFrames_(samples.size() / static_cast<std::size_t>(std::max(channels, 1))),
      step_(0) {
    // Leaves frames_ at 0 and bytes_ null, so done() is true from the start and chunkOf gives
    // nullptr.
    if (!writes(format) || sampleRate <= 0 || sourceFrames_ == 0) return;
    const auto from = static_cast<std::uint64_t>(sampleRate);
    const auto to = static_cast<std::uint64_t>(format.frequency);
    // From 22050 to 44100 the step is 0.5, stored as 1 << 31.
    step_ = (from << 32) / to;
    // Rounded up so the clip's tail is kept: 100 frames from 44100 to 48000 need 108.8, so 109 are
    // made.
    frames_ = static_cast<std::size_t>((sourceFrames_ * to + from - 1) / from);
    frameBytes_ = static_cast<std::size_t>(format.channels) * (format.format == AUDIO_S16SYS ? 2 : 4);
    bytes_ = static_cast<Uint8*>(SDL_malloc(frames_ * frameBytes_));
    if (!bytes_) frames_ = 0;
}

ChunkWriter::~ChunkWriter() {
    SDL_free(bytes_);
}

// Only the pointer is cleared; the counts stay, so done() and frames() still answer as before. The
// destructor's SDL_free then gets null, which it ignores.
Uint8* ChunkWriter::release() {
    Uint8* bytes = bytes_;
    bytes_ = nullptr;
    return bytes;
}

bool ChunkWriter::advance(std::size_t work) {
    if (!bytes_) return done();
    // Limiting `work` to what remains before adding keeps the sum from wrapping when a caller
    // passes the largest size_t.
    const std::size_t end = written_ + std::min(work, frames_ - written_);
    const auto deviceChannels = static_cast<std::size_t>(format_.channels);
    const auto sourceChannels = static_cast<std::size_t>(channels_);
    auto* s16 = reinterpret_cast<std::int16_t*>(bytes_);
    auto* f32 = reinterpret_cast<float*>(bytes_);
    const bool floats = format_.format == AUDIO_F32SYS;
    // The source sample of channel `c` at `frame`, times the gain, within -1..1.
    auto at = [&](std::size_t frame, std::size_t c) {
        const float s = samples_[frame * sourceChannels + c] * gain_;
        return std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    };
    for (; written_ < end; ++written_) {
        const std::uint64_t position = static_cast<std::uint64_t>(written_) * step_;
        const auto frame = static_cast<std::size_t>(position >> 32);
        // The last source frame has no successor, so it is blended with itself instead of reading
        // past the samples.
        const std::size_t next = std::min(frame + 1, sourceFrames_ - 1);
        const float between = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        // A mono source (every sound of the game) is worked out once for all the device's channels.
        const float mono = sourceChannels == 1 ? at(frame, 0) + between * (at(next, 0) - at(frame, 0)) : 0.0f;
        for (std::size_t d = 0; d < deviceChannels; ++d) {
            float value = mono;
            if (sourceChannels > 1 && deviceChannels == 1) {  // mixed down
                for (std::size_t c = 0; c < sourceChannels; ++c)
                    value += at(frame, c) + between * (at(next, c) - at(frame, c));
                value /= static_cast<float>(sourceChannels);
            } else if (sourceChannels > 1) {
                // Source channels repeat across a wider device (stereo on four channels plays 0,
                // 1, 0, 1); on a narrower one with two or more, the surplus channels are not
                // heard.
                const std::size_t c = d % sourceChannels;
                value = at(frame, c) + between * (at(next, c) - at(frame, c));
            }
            const std::size_t i = written_ * deviceChannels + d;
            // For integers, the cast drops the fraction, so half a step away from zero is added
            // first: -0.25 gives -8191.75, then -8192.25, stored as -8192.
            if (floats)
                f32[i] = value;
            else
                s16[i] = static_cast<std::int16_t>(value * 32767.0f + (value < 0.0f ? -0.5f : 0.5f));
        }
    }
    return done();
}

void AudioDevice::setSuspended(bool suspended) {
    if (!open_ || suspended == suspended_) return;
    suspended_ = suspended;
    if (suspended) {
        mixer_->pause(-1);
    } else {
        // This also resumes channels paused one by one, so SoundPlayer::setSuspended pauses those
        // again afterwards.
        mixer_->resume(-1);
    }
}

}  // namespace app
