#pragma once
// An audio source: plays one clip at a volume, muted or not, once or looping. The front end
// sounds it at audibleVolume(); headless it only keeps its position.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Audio.h"
#include "platform/core/Component.h"

namespace platform {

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

}  // namespace platform
