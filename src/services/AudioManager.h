#pragma once
// The scene's named sounds and its background music switch. Components request a sound by name
// through the current scene's manager (`AudioManager::instance`); whether music is on holds for
// the whole process.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/core/SceneService.h"

namespace game {

/// Every sound the game asks the audio manager for by name: a scene's `gameSounds` name these (the
/// content check holds them to this list), and the front end has a recipe for each.
inline constexpr std::array<std::string_view, 13> kSoundNames{
    "shoot",     "dash",    "bullet hit", "die", "coin", "wave indicator", "break block",
    "explosion", "powerup", "dialogue",   "win", "lose", "uiButtonClick"};

/// One named sound of the scene: its clip and playback settings, and the source made for it.
struct Sound {
    std::string name;
    std::string clip;  ///< the clip's name in the engine's clip library
    float volume = 1.0f;
    bool mute = false;
    bool playOnAwake = false;
    bool loop = false;
    platform::Handle<platform::AudioSource> source;  ///< made when the manager is created

    void fields(platform::FieldVisitor& f);
};

class AudioManager : public platform::SceneService<AudioManager> {
  public:
    QUORVANE_COMPONENT(AudioManager)

    /// Background music on, for the whole process; true at start.
    static bool canPlayAmbientMusic;

    std::vector<Sound> gameSounds;  ///< searched in order by name
    /// False for a manager built without a sound list (scene files always give one, maybe empty).
    bool hasSoundList = true;
    platform::Handle<platform::AudioSource> ambientAudioSource;

    void fields(platform::FieldVisitor& f) override;
    void onCreate() override;
    void onSceneStart() override;

    /// Starts the first entry named exactly `sound` from the beginning of its clip.
    void PlayInGame(std::string_view sound);
    /// The source of the first entry named `sound`, or none (logged).
    platform::Handle<platform::AudioSource> GetAudioSource(std::string_view sound);
    /// Stops every named sound that is playing; the music is left alone.
    void StopInGameAudio();
    /// Music on: the flag true and the ambient source back at the volume its scene gave it.
    void PlayAmbientAudio();
    /// Music off: the flag false and the ambient volume 0 (the music keeps running silently).
    void PauseAmbientAudio();

  private:
    /// The ambient source's volume as the scene gave it, taken when the manager is created.
    float authoredAmbientVolume_ = 1.0f;
};

/// Plays `sound` on the current scene's audio manager; a scene without one stays silent.
void playSound(std::string_view sound);

}  // namespace game
