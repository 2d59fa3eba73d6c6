#pragma once
// The audio model: clips, the clip library, the live sources and the master volume of all output.
// Headless, a playing source's position advances with real (unscaled) time, so a clip that does
// not loop stops at its end; the front end plays the same sources through the sound device,
// reading each source's clip, position, audible volume and play count.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

/// Registers the audio component types (AudioSource).
void registerAudioComponents(ComponentTypes& types);

}  // namespace platform
