/*
 * Carries three on/off states between the saved record, the toggles and the engine. Start-up
 * applies the record straight to the engine, with no toggles involved; the panel later loads the
 * same record into its toggles and applies what they show. Saving goes the other way, from the
 * toggles to the record, then applies them through the same UpdateSettings.
 */
#include "menus/Settings.h"

#include <variant>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Operations.h"
#include "platform/core/Quality.h"
#include "save/ControlsManager.h"
#include "save/Records.h"
#include "save/SerializationManager.h"
#include "services/AudioManager.h"

namespace game {

namespace {

float masterVolumeFor(bool soundOn) {
    return soundOn ? 1.0f : 0.0f;
}

int qualityPresetFor(bool graphicsOn) {
    return graphicsOn ? 2 : 0;
}

}  // namespace

void Settings::fields(platform::FieldVisitor& f) {
    f("musicToggle", musicToggle)("soundToggle", soundToggle)("graphicsToggle", graphicsToggle);
}

void Settings::operations(platform::OperationVisitor& ops) {
    ops("SaveData", [this] { SaveData(); });
}

void Settings::onSceneStart() {
    LoadData();
}

std::optional<Settings::Stored> Settings::loadStored() {
    const std::optional<std::vector<bool>> states = records::settings.read();
    if (!states) return std::nullopt;
    // The fit is checked before the three elements are indexed, since a damaged record could hold
    // fewer.
    if (!records::settings.fits(*states)) {
        SerializationManager::rejectLoaded(records::settings.key());
        return std::nullopt;
    }
    return Stored{(*states)[0], (*states)[1], (*states)[2]};
}

void Settings::applySavedAtStartUp(platform::Engine& engine) {
    // Bindings come before the early return, so they are applied even when there is no settings
    // record.
    ControlsManager::applyStoredBindings(engine.input().bindings());
    const std::optional<Stored> stored = loadStored();
    if (!stored) return;
    engine.audio().setMasterVolume(masterVolumeFor(stored->sound));
    engine.quality().setCurrentIndex(qualityPresetFor(stored->graphics));
    AudioManager::canPlayAmbientMusic = stored->music;
}

void Settings::LoadData() {
    // The states are copied out before any toggle changes, so a save set off by the first setter,
    // which writes a mix of old and new states, cannot alter the ones still to be set.
    const std::optional<Stored> stored = loadStored();
    if (!stored) return;
    // Each setter runs the toggle's bindings when its state changes; with SaveData bound, the last
    // of those saves holds exactly the loaded states.
    graphicsToggle->setIsOn(stored->graphics);
    musicToggle->setIsOn(stored->music);
    soundToggle->setIsOn(stored->sound);
    // A toggle already in its loaded state runs no bindings, so the states are applied here in any
    // case.
    UpdateSettings();
}

void Settings::SaveData() {
    records::settings.value() = {graphicsToggle->isOn(), musicToggle->isOn(), soundToggle->isOn()};
    records::settings.save();
    UpdateSettings();
}

void Settings::UpdateSettings() {
    UpdateSound();
    UpdateGraphics();
    UpdateMusic();
}

void Settings::UpdateSound() {
    engine().audio().setMasterVolume(masterVolumeFor(soundToggle->isOn()));
}

void Settings::UpdateGraphics() {
    engine().quality().setCurrentIndex(qualityPresetFor(graphicsToggle->isOn()));
}

void Settings::UpdateMusic() {
    // Without an audio manager the music choice is still in the record, but nothing is played or
    // paused.
    AudioManager* manager = AudioManager::instance.get();
    if (!manager) return;
    if (musicToggle->isOn())
        manager->PlayAmbientAudio();
    else
        manager->PauseAmbientAudio();
}

}  // namespace game
