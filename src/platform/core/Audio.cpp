#include "platform/core/Audio.h"

#include <algorithm>

#include "platform/core/AudioSource.h"
#include "platform/core/ComponentTypes.h"

namespace platform {

std::size_t SoundClip::frameCount() const {
    if (samples.empty()) return frames;
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
}

double SoundClip::duration() const {
    return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0;
}

void AudioMixer::addClip(ClipRef clip) {
    if (!clip) return;
    for (ClipRef& existing : clips_)
        if (existing->name == clip->name) {
            existing = std::move(clip);
            return;
        }
    clips_.push_back(std::move(clip));
}

ClipRef AudioMixer::findClip(std::string_view name) const {
    for (const ClipRef& clip : clips_)
        if (clip->name == name) return clip;
    return nullptr;
}

void AudioMixer::setMasterVolume(float volume) {
    masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioMixer::advance(float unscaledSeconds) {
    if (unscaledSeconds <= 0.0f) return;
    for (std::size_t i = 0; i < sources_.size(); ++i) sources_[i]->advance(unscaledSeconds);
}

void AudioMixer::addSource(AudioSource& source) {
    sources_.push_back(&source);
}

void AudioMixer::removeSource(AudioSource& source) {
    std::erase(sources_, &source);
}

void registerAudioComponents(ComponentTypes& types) {
    types.add<AudioSource>();
}

}  // namespace platform
