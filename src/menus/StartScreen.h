#pragma once
// The main menu: the menu panel with its buttons, the information panel and the settings panel,
// one shown at a time, and the menu's music. The buttons call the operations below (scene
// bindings); every scene load opens on the menu panel.
#include "platform/core/Audio.h"
#include "platform/core/SceneObject.h"

namespace game {

class StartScreen : public platform::Component {
  public:
    QUORVANE_COMPONENT(StartScreen)

    /// Seconds the story button takes to silence the menu's music.
    static constexpr float kMusicFadeTime = 0.2f;

    platform::ObjectRef menuPanel;
    platform::ObjectRef infoPanel;
    platform::ObjectRef settingsPanel;
    platform::Handle<platform::AudioSource> audioSrc;
    /// Scene data: the quit button, hidden where the platform has no quitting (phones, browsers).
    platform::ObjectRef quitButton;

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    /// Opens on the menu panel.
    void onCreate() override;

    /// Plays "uiButtonClick".
    void PlaySound();
    /// Fades out to the intro slideshow, "Start"; no click sound.
    void ReplayVideo();
    /// Click; the music fades to silence over 0.2 s while the screen fades out to "LevelSelection".
    void Story();
    /// The information panel instead of the menu, then the click.
    void Info();
    /// The settings panel instead of the menu, then the click.
    void Settings();
    /// Back to the menu panel, then the click.
    void Back();
    /// Click, then ends the game (desktop only).
    void Quit();

  private:
    void showPanels(bool menu, bool info, bool settings);
};

}  // namespace game
