/*
 * Holds the clip library, the master volume and the sources that play clips. A source joins the
 * mixer's list in onCreate and leaves it in onDestroy; in between, the mixer's advance moves each
 * playing source on. Sources usually know their clip by name and resolve it through the mixer when
 * it is needed. The mixer stores plain pointers to sources, so a source must leave the list before
 * it goes away.
 */
#include "platform/core/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentTypes.h"
#include "platform/core/Scene.h"

namespace platform {

std::size_t SoundClip::frameCount() const {
    if (samples.empty()) return frames;
    // The division drops an incomplete last frame: 7 samples in 2 channels make 3 frames.
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
}

double SoundClip::duration() const {
    return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0;
}

void AudioMixer::addClip(ClipRef clip) {
    if (!clip) return;
    for (ClipRef& existing : clips_)
        if (existing->name == clip->name) {
            // The replacement keeps the old clip's place in the list. A source that has already
            // resolved the old clip holds its own reference to it, since clip() compares names
            // only.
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

void AudioSource::fields(FieldVisitor& f) {
    f("clip", clipName_)("volume", volume, kFraction)("mute", mute)("loop", loop)("playOnAwake", playOnAwake);
}

AudioMixer& AudioSource::mixer() const {
    return scene().audio();
}

void AudioSource::setClip(std::string_view name) {
    stop();
    clipName_ = std::string(name);
    clip_.reset();
}

void AudioSource::setClip(ClipRef clip) {
    stop();
    clipName_ = clip ? clip->name : std::string();
    clip_ = std::move(clip);
}

// A failed lookup is not remembered, so a clip added to the mixer later is found by the next call.
const SoundClip* AudioSource::clip() const {
    // The loader writes the name alone; resolve it on first use and whenever it changed.
    if (!clip_ || clip_->name != clipName_) clip_ = clipName_.empty() ? nullptr : mixer().findClip(clipName_);
    return clip_.get();
}

void AudioSource::play() {
    // Counted before the clip is resolved, so a request without a clip counts too.
    ++playCount_;
    position_ = 0.0;
    paused_ = false;
    playing_ = clip() != nullptr;
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0.0;
}

void AudioSource::pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::resume() {
    if (!paused_) return;
    paused_ = false;
    playing_ = true;
}

float AudioSource::audibleVolume() const {
    return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * mixer().masterVolume();
}

void AudioSource::advance(double seconds) {
    if (!playing_) return;
    const SoundClip* playingClip = clip();
    // With no clip or an empty one the length is 0, so the source stops below, even when looping.
    const double length = playingClip ? playingClip->duration() : 0.0;
    position_ += seconds;
    if (position_ < length) return;
    if (loop && length > 0.0) {
        // Keeps the overshoot so that the loop stays in time: a 2 s clip at 1.9 s advanced by 0.3
        // s goes on at 0.2 s.
        position_ = std::fmod(position_, length);
    } else {
        stop();
    }
}

void AudioSource::onCreate() {
    mixer().addSource(*this);
    registered_ = true;
}

void AudioSource::onSwitchOn() {
    if (playOnAwake) play();
}

void AudioSource::onSwitchOff() {
    stop();
}

void AudioSource::onDestroy() {
    // A source that was not created never joined the mixer, so there is nothing to leave.
    if (registered_) mixer().removeSource(*this);
    registered_ = false;
}

}  // namespace platform
