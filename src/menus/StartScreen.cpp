/*
 * Runs the main menu from named operations that scene buttons call. Panel changes go through
 * showPanels, which skips references the scene left unset, while the operations that leave the
 * menu hand over to the fader or ask the engine to quit.
 */
#include "menus/StartScreen.h"

#include "menus/Fader.h"
#include "platform/core/AppInfo.h"
#include "platform/core/Engine.h"
#include "platform/core/Operations.h"
#include "platform/core/Scene.h"
#include "platform/core/Tween.h"
#include "services/AudioManager.h"

namespace game {

void StartScreen::fields(platform::FieldVisitor& f) {
    f("menuPanel", menuPanel)("infoPanel", infoPanel)("settingsPanel", settingsPanel)("audioSrc", audioSrc)(
        "quitButton", quitButton);
}

void StartScreen::operations(platform::OperationVisitor& ops) {
    ops("PlaySound", [this] { PlaySound(); })("ReplayVideo", [this] { ReplayVideo(); })(
        "Story", [this] { Story(); })("Info", [this] { Info(); })("Settings", [this] { Settings(); })(
        "Back", [this] { Back(); })("Quit", [this] { Quit(); });
}

void StartScreen::onCreate() {
    showPanels(true, false, false);
    // showPanels never touches the button itself, so it stays hidden when Back brings the menu
    // panel up again.
    if (quitButton && !platform::AppInfo::canQuit()) quitButton->setSwitchedOn(false);
}

void StartScreen::showPanels(bool menu, bool info, bool settings) {
    if (menuPanel) menuPanel->setSwitchedOn(menu);
    if (infoPanel) infoPanel->setSwitchedOn(info);
    if (settingsPanel) settingsPanel->setSwitchedOn(settings);
}

void StartScreen::PlaySound() {
    playSound("uiButtonClick");
}

void StartScreen::ReplayVideo() {
    fadeToScene(*this, "Start");
}

void StartScreen::Story() {
    PlaySound();
    if (platform::AudioSource* music = audioSrc.get()) {
        platform::Handle<platform::AudioSource> source = music;
        scene().tweens().value(&music->object(), music->volume, 0.0f, kMusicFadeTime, [source](float v) {
            // The tween calls this on later frames, when the source may have been destroyed; the
            // handle then tests false, where a raw pointer would dangle.
            if (source) source->volume = v;
        });
    }
    // Starts alongside the music tween rather than after it, and also when no music source is set.
    fadeToScene(*this, "LevelSelection");
}

void StartScreen::Info() {
    showPanels(false, true, false);
    PlaySound();
}

void StartScreen::Settings() {
    showPanels(false, false, true);
    PlaySound();
}

void StartScreen::Back() {
    showPanels(true, false, false);
    PlaySound();
}

void StartScreen::Quit() {
    PlaySound();
    engine().requestQuit();
}

}  // namespace game
