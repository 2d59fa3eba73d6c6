#include "app/sound/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Log.h"

namespace app {

namespace {
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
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
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // integer PCM
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
    put16(out, static_cast<std::uint16_t>(channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float s : samples) {
        const float clamped = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0f))));
    }
    return out;
}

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
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        mixer->allocateChannels(kChannels);
        mixer_ = mixer;
        open_ = true;
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        // The mixer keeps 16-bit samples (it may change the rate or the channels, not that).
        if (mixer->queryFormat(&frequency, &format, &channels) && format == AUDIO_S16SYS) {
            Limiter::Settings settings;
            settings.sampleRate = frequency;
            settings.channels = channels;
            settings.gain = 1.0f / kMixHeadroom;
            settings.ceiling = kMixCeiling;
            limiter_ = std::make_unique<Limiter>(settings);
            mixer->setPostMix(&AudioDevice::limit, this);
        }
        return true;
    }
    failed_ = true;
    platform::Log::warning("No audio device: the game runs silent (" + reason + ")");
    return false;
}

void SDLCALL AudioDevice::limit(void* device, Uint8* stream, int length) {
    auto& self = *static_cast<AudioDevice*>(device);
    self.limiter_->process({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2});
}

Mix_Chunk* AudioDevice::makeChunk(std::span<const float> samples, int sampleRate, int channels) const {
    if (!open_ || samples.empty()) return nullptr;
    const std::string wav = encodeWav(samples, sampleRate, channels);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    return rw ? mixer_->loadWav(rw, 1) : nullptr;
}

void AudioDevice::setSuspended(bool suspended) {
    if (!open_ || suspended == suspended_) return;
    suspended_ = suspended;
    if (suspended) {
        mixer_->pause(-1);
    } else {
        mixer_->resume(-1);
    }
}

}  // namespace app
