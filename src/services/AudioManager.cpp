/*
 * Plays a scene's named sounds and switches its ambient music on and off. On creation each entry
 * of the sound list gets its own audio source, and playing, stopping and lookup by name then go
 * through the handle stored in that entry. The music switch is a static flag, so it outlives a
 * single manager: a new scene's manager reads it at start and silences its music if it is off.
 */
#include "services/AudioManager.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticState.h"

namespace game {

using platform::AudioSource;
using platform::Handle;
namespace Log = platform::Log;

bool AudioManager::canPlayAmbientMusic = true;

namespace {
// The comma expression yields true, so initialising this constant is what registers the reset.
const bool registered =
    (platform::StaticState::addReset([] { AudioManager::canPlayAmbientMusic = true; }), true);
}  // namespace

void Sound::fields(platform::FieldVisitor& f) {
    f("name", name)("clip", clip)("volume", volume, platform::kFraction)("mute", mute)(
        "playOnAwake", playOnAwake)("loop", loop);
}

void AudioManager::fields(platform::FieldVisitor& f) {
    f("gameSounds", gameSounds)("ambientAudioSource", ambientAudioSource);
}

void AudioManager::onCreate() {
    SceneService::onCreate();
    // Must be read before onSceneStart or PauseAmbientAudio writes 0 to the same volume, or
    // PlayAmbientAudio would bring the music back at 0.
    if (ambientAudioSource) authoredAmbientVolume_ = ambientAudioSource->volume;
    if (!hasSoundList) return;
    for (Sound& sound : gameSounds) {
        AudioSource& source = object().addComponent<AudioSource>();
        source.volume = sound.volume;
        source.mute = sound.mute;
        source.loop = sound.loop;
        source.playOnAwake = sound.playOnAwake;
        source.setClip(sound.clip);
        sound.source = source;
    }
}

void AudioManager::onSceneStart() {
    if (!canPlayAmbientMusic && ambientAudioSource) ambientAudioSource->volume = 0.0f;
}

void AudioManager::PlayInGame(std::string_view sound) {
    if (!hasSoundList) {
        Log::error("No sounds found to play");
        return;
    }
    for (Sound& entry : gameSounds) {
        // The first entry with the name wins, so a later duplicate is never played. An entry whose
        // source is gone ends the search silently, without the error below.
        if (entry.name == sound) {
            if (AudioSource* source = entry.source.get()) source->play();
            return;
        }
    }
    Log::error("Requested audio not found");
}

Handle<AudioSource> AudioManager::GetAudioSource(std::string_view sound) {
    for (Sound& entry : gameSounds)
        if (entry.name == sound) return entry.source;
    Log::error("Unable to get audio source of " + std::string(sound));
    return nullptr;
}

void AudioManager::StopInGameAudio() {
    if (!hasSoundList) {
        Log::warning("No audio to stop");
        return;
    }
    for (Sound& entry : gameSounds)
        if (AudioSource* source = entry.source.get(); source && source->isPlaying()) source->stop();
}

// Music on brings back the level the scene set for its music, not full volume: a loop mixed at
// 0.45 would otherwise come back about twice as loud until the next scene.
void AudioManager::PlayAmbientAudio() {
    canPlayAmbientMusic = true;
    if (ambientAudioSource) ambientAudioSource->volume = authoredAmbientVolume_;
}

void AudioManager::PauseAmbientAudio() {
    canPlayAmbientMusic = false;
    // Only the volume drops; the source is not stopped.
    if (ambientAudioSource) ambientAudioSource->volume = 0.0f;
}

void playSound(std::string_view sound) {
    if (AudioManager* manager = AudioManager::instance.get()) manager->PlayInGame(sound);
}

}  // namespace game
