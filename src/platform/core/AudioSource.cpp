/*
 * Plays one clip as a small state machine: playing, paused or stopped, with a position in seconds.
 * The clip is held both as a name, which scene data fills in, and as a cached reference that
 * clip() brings into line with the name. The mixer comes from the engine and supplies both the
 * clip lookup and the master volume.
 */
#include "platform/core/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace platform {

void AudioSource::fields(FieldVisitor& f) {
    f("clip", clipName_)("volume", volume, kFraction)("mute", mute)("loop", loop)("playOnAwake", playOnAwake);
}

AudioMixer& AudioSource::mixer() const {
    return engine().audio();
}

void AudioSource::setClip(std::string_view name) {
    stop();
    clipName_ = std::string(name);
    // Dropping the cached clip forces a new lookup, even when the name is unchanged.
    clip_.reset();
}

void AudioSource::setClip(ClipRef clip) {
    stop();
    // Taking over the clip's own name makes clip() accept the cached reference, so the clip need
    // not be in the mixer.
    clipName_ = clip ? clip->name : std::string();
    clip_ = std::move(clip);
}

const SoundClip* AudioSource::clip() const {
    // The loader writes the name alone; resolve it on first use and whenever it changed.
    if (!clip_ || clip_->name != clipName_) clip_ = clipName_.empty() ? nullptr : mixer().findClip(clipName_);
    return clip_.get();
}

void AudioSource::play() {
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
    const double length = playingClip ? playingClip->duration() : 0.0;
    position_ += seconds;
    if (position_ < length) return;
    if (loop && length > 0.0) {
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
    // Also clears a pause, so resume() does nothing after the source is switched on again.
    stop();
}

void AudioSource::onDestroy() {
    if (registered_) mixer().removeSource(*this);
    registered_ = false;
}

}  // namespace platform
