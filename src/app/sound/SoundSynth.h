#pragma once
// The game's sounds and music, made by code so that no sound files ship with it: each when it is
// first played (a run without sound, headless, makes none).
// Every sound the game requests by name has a recipe here, as have the two music loops. Pure
// computation (no SDL), deterministic: the same name always gives the same samples.
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace platform {
class ComponentTypes;
class AudioMixer;
}  // namespace platform

namespace app {

/// Sample rate of everything the synthesiser makes, in frames per second.
constexpr int kSynthSampleRate = 44100;

/// Clip name of the music loop that plays under the menus.
constexpr std::string_view kMenuMusic = "menu music";
/// Clip name of the music loop that plays during the levels.
constexpr std::string_view kLevelMusic = "level music";

/// The names of the short sounds the game requests ("shoot", "dash", ... "uiButtonClick").
std::span<const std::string_view> soundEffectNames();
/// The names of the music loops (kMenuMusic, kLevelMusic).
std::span<const std::string_view> musicNames();

/// Mono samples in -1..1 at kSynthSampleRate for the sound or music called `name` (exact,
/// case-sensitive), or an empty vector when there is no recipe of that name. A music loop ends
/// where it begins, so it repeats without a click.
std::vector<float> synthesize(std::string_view name);

/// One sound or music loop made a piece at a time, so that making it can be spread over frames
/// where there is no thread to make it on. However the work is cut, the samples come out as
/// synthesize() gives them.
class SoundMaking {
  public:
    /// Starts on the sound or music called `name`; done at once, with no samples, when there is
    /// no recipe of that name.
    explicit SoundMaking(std::string_view name);
    ~SoundMaking();
    SoundMaking(SoundMaking&&) noexcept;
    SoundMaking& operator=(SoundMaking&&) noexcept;

    /// Goes on for about `work` samples' worth of making (a sample of one voice of the recipe is
    /// one); true once the sound is made.
    bool advance(std::size_t work);
    bool done() const;
    /// The samples as mixed, before they are scaled by gain(): all of them once done.
    std::span<const float> unscaled() const;
    /// What the samples are scaled by to reach the recipe's peak; only once done.
    float gain() const;
    /// The finished samples, made to the end first if need be; the making is left empty.
    std::vector<float> take();

  private:
    struct Work;
    std::unique_ptr<Work> work_;
};

/// Frames synthesize(name) gives, known without synthesising; 0 when there is no such recipe.
std::size_t synthesizedFrames(std::string_view name);

/// Adds every sound and music loop to `mixer`'s clip library under its name (mono,
/// kSynthSampleRate), so that audio sources in scene data can name them. The clips carry their
/// length only: whoever plays one makes its samples with synthesize().
void addSynthesizedClips(platform::AudioMixer& mixer);

/// Names every clip that addSynthesizedClips makes as the list "clip" of `types`, so that the content
/// check refuses an audio source or a sound that names a clip the game cannot play.
void registerClipNames(platform::ComponentTypes& types);

}  // namespace app
