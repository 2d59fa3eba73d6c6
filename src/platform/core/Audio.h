#pragma once
// The audio model: clips, the clip library, the sources that play them (components) and the master
// volume of all output.
// Headless, a playing source's position advances with real (unscaled) time, so a clip that does
// not loop stops at its end; the front end plays the same sources through the sound device,
// reading each source's clip, position, audible volume and play count.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneObject.h"

namespace platform {

class AudioSource;
class ComponentTypes;

/// PCM samples, interleaved by channel, at `sampleRate` frames per second.
struct SoundClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  ///< -1..1, channel-interleaved
    /// Length in frames of a clip whose samples are made only when it is played (samples empty).
    std::size_t frames = 0;

    /// Whole frames (one sample per channel) in the clip: of its samples, or `frames` without them.
    std::size_t frameCount() const;
    /// Length in seconds; 0 for an empty clip or a rate or channel count of 0.
    double duration() const;
};

using ClipRef = std::shared_ptr<const SoundClip>;

class AudioMixer {
  public:
    /// Adds a clip under its name, replacing one of the same name. Sources find clips here by name.
    void addClip(ClipRef clip);
    /// The clip called `name`, or nullptr.
    ClipRef findClip(std::string_view name) const;

    /// 0 (silent) to 1; values outside are clamped. Applies to every source of every scene.
    void setMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }

    /// Advances playing sources by real (unscaled) seconds.
    void advance(float unscaledSeconds);

    /// The sources of the running scene that have been created, in creation order.
    const std::vector<AudioSource*>& sources() const { return sources_; }

    // Sources announce themselves when created and leave when destroyed.
    void addSource(AudioSource& source);
    void removeSource(AudioSource& source);

  private:
    std::vector<ClipRef> clips_;
    std::vector<AudioSource*> sources_;
    float masterVolume_ = 1.0f;
};

class AudioSource : public Component {
  public:
    QUORVANE_COMPONENT(AudioSource)

    float volume = 1.0f;       ///< 0..1 on the engine's scale; read clamped
    bool mute = false;         ///< muted: keeps playing, silent
    bool loop = false;         ///< repeat the clip instead of stopping at its end
    bool playOnAwake = false;  ///< play from the start each time the source becomes active

    void fields(FieldVisitor& f) override;

    /// Sets the clip by its name in the mixer's library (looked up when played); stops playback.
    void setClip(std::string_view name);
    /// Sets the clip itself; stops playback.
    void setClip(ClipRef clip);
    /// The clip, looked up by name if needed; nullptr when there is none of that name.
    const SoundClip* clip() const;
    const std::string& clipName() const { return clipName_; }

    /// Plays from the beginning, also when already playing or paused. Without a clip it stays
    /// silent and not playing.
    void play();
    /// Stops and goes back to the beginning.
    void stop();
    /// Halts at the current point; does nothing unless playing.
    void pause();
    /// Goes on from where pause() halted; does nothing unless paused.
    void resume();

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    /// Seconds into the clip.
    double position() const { return position_; }
    /// How often playback has started from the beginning (the front end restarts its channel on
    /// a change; tests count requests).
    std::uint64_t playCount() const { return playCount_; }
    /// What the output hears: 0 when muted, else volume times the master volume.
    float audibleVolume() const;

    /// Moves the position on by `seconds` while playing; stops at the end unless looping.
    void advance(double seconds);

    void onCreate() override;
    void onSwitchOn() override;
    void onSwitchOff() override;
    void onDestroy() override;

  private:
    AudioMixer& mixer() const;

    std::string clipName_;
    mutable ClipRef clip_;
    bool playing_ = false;
    bool paused_ = false;
    bool registered_ = false;
    double position_ = 0.0;
    std::uint64_t playCount_ = 0;
};

/// Registers the audio component types (AudioSource).
void registerAudioComponents(ComponentTypes& types);

}  // namespace platform
