/*
 * Exercises playing sounds by name, stopping them and switching the music on and off, with
 * generated clips in place of audio files. Each scene holds one object with a looping music source
 * and the manager, and time is advanced by the test, so positions can be compared with numbers.
 * The music switch and the manager's instance are static: the switch outlives a scene, which is
 * what the music test relies on, and that test leaves it switched on.
 */
#include <gtest/gtest.h>

#include "platform/core/Audio.h"
#include "platform/core/Engine.h"
#include "services/AudioManager.h"
#include "support/TestGame.h"

using namespace platform;
using game::AudioManager;
using game::Sound;
using testing_support::TestGame;

namespace {

ClipRef tone(const std::string& name, double seconds) {
    auto clip = std::make_shared<SoundClip>();
    clip->name = name;
    clip->sampleRate = 1000;
    // At 1000 samples a second, 0.5 s gives 500 samples. The length is what matters to these
    // tests, since it decides when a clip ends.
    clip->samples.assign(static_cast<std::size_t>(seconds * 1000), 0.25f);
    return clip;
}

struct AudioManagerTest : ::testing::Test {
    TestGame game;
    AudioManager* manager = nullptr;
    AudioSource* music = nullptr;

    void SetUp() override {
        game.engine.audio().addClip(tone("pew", 0.5));
        game.engine.audio().addClip(tone("boom", 1.0));
        game.engine.audio().addClip(tone("song", 10.0));
        // "shoot" is listed twice on purpose, at index 0 and 2 with different clips, so a test can
        // tell which entry answers to the name.
        startScene({{"shoot", "pew"}, {"die", "boom"}, {"shoot", "boom"}}, 0.6f);
    }

    // May be called again within a test to change scenes. It replaces manager and music, so
    // references taken from the scene before must not be used afterwards.
    void startScene(std::vector<Sound> sounds, float musicVolume) {
        game.build([&](Scene& s) {
            auto& audio = s.createObject("audio");
            music = &audio.addComponent<AudioSource>();
            music->setClip("song");
            music->loop = true;
            music->volume = musicVolume;
            manager = &audio.addComponent<AudioManager>();
            manager->gameSounds = std::move(sounds);
            manager->ambientAudioSource = music;
        });
        // The sounds were given only a name and a clip; this frame lets the manager start, after
        // which each entry's source can be used.
        game.frames(1);
        music->play();
    }
};

}  // namespace

TEST_F(AudioManagerTest, ASoundRequestedAgainStartsOverAndNeverOverlapsItself) {
    AudioSource& shoot = *manager->gameSounds[0].source;
    manager->PlayInGame("shoot");
    game.seconds(0.25);
    EXPECT_NEAR(shoot.position(), 0.25, 0.02);
    manager->PlayInGame("shoot");
    // No frame runs between the request and this check, so the restart from 0.25 s to 0 happens
    // inside the call. The count of 2 on the same source shows that no second source was used to
    // overlap it.
    EXPECT_EQ(shoot.position(), 0.0);
    EXPECT_EQ(shoot.playCount(), 2u);
    game.seconds(1.0);
    EXPECT_FALSE(shoot.isPlaying()) << "a short clip ends by itself";
}

TEST_F(AudioManagerTest, NamesMatchExactlyAndTheFirstOfTwoEntriesAnswers) {
    manager->PlayInGame("shoot");
    EXPECT_TRUE(manager->gameSounds[0].source->isPlaying());
    EXPECT_FALSE(manager->gameSounds[2].source->isPlaying())
        << "the second \"shoot\" has a source but is never reached";
    // Wrong case, a trailing space, an empty name and an unknown one: four requests, each logging
    // one error.
    for (const char* wrong : {"Shoot", "shoot ", "", "dash"}) manager->PlayInGame(wrong);
    EXPECT_EQ(game.log.count(LogLevel::Error, "Requested audio not found"), 4);
    EXPECT_FALSE(manager->GetAudioSource("DIE"));
    EXPECT_EQ(game.log.count(LogLevel::Error, "Unable to get audio source of DIE"), 1);
    EXPECT_EQ(manager->GetAudioSource("die"), manager->gameSounds[1].source);
}

TEST_F(AudioManagerTest, AnEmptyListFindsNothingAndStopsNothing) {
    startScene({}, 1.0f);
    manager->PlayInGame("shoot");
    manager->StopInGameAudio();
    EXPECT_EQ(game.log.count(LogLevel::Error, "Requested audio not found"), 1);
    // The only line is the one from PlayInGame. Stopping an empty list is silent, unlike stopping
    // with no list, which logs a warning.
    EXPECT_EQ(game.log.lines().size(), 1u);
}

TEST_F(AudioManagerTest, AManagerWithoutASoundListSaysSo) {
    // The flag tells "no list" from "empty list". It wins even though gameSounds is still filled
    // here, and the messages differ from the not-found error.
    manager->hasSoundList = false;
    manager->PlayInGame("shoot");
    manager->StopInGameAudio();
    EXPECT_EQ(game.log.count(LogLevel::Error, "No sounds found to play"), 1);
    EXPECT_EQ(game.log.count(LogLevel::Warning, "No audio to stop"), 1);
}

TEST_F(AudioManagerTest, StoppingNamedSoundsLeavesTheMusicPlaying) {
    manager->PlayInGame("die");
    manager->StopInGameAudio();
    EXPECT_FALSE(manager->gameSounds[1].source->isPlaying());
    EXPECT_TRUE(music->isPlaying());
    // A stop is not a mute: the same sound can be requested again straight away.
    manager->PlayInGame("die");
    EXPECT_TRUE(manager->gameSounds[1].source->isPlaying());
}

TEST_F(AudioManagerTest, MusicSwitchedOffStaysOffInLaterScenesUntilSwitchedOn) {
    EXPECT_TRUE(AudioManager::canPlayAmbientMusic) << "music is on at process start";
    EXPECT_FLOAT_EQ(music->volume, 0.6f) << "with music on the scene's own volume stays";
    manager->PauseAmbientAudio();
    EXPECT_FLOAT_EQ(music->volume, 0.0f);
    EXPECT_TRUE(music->isPlaying()) << "it runs on silently";

    // The new volume differs from both the first scene's 0.6 and full volume, so the 0.8 expected
    // later can only come from this scene.
    startScene({{"shoot", "pew"}}, 0.8f);
    EXPECT_FLOAT_EQ(music->volume, 0.0f);
    // The silent song keeps running for these 2 s of its 10, so it has not looped when its
    // position is compared with 2.0.
    game.seconds(2.0);
    manager->PlayAmbientAudio();
    EXPECT_FLOAT_EQ(music->volume, 0.8f) << "switching on gives back the scene's own volume, not full";
    EXPECT_NEAR(music->position(), 2.0, 0.05) << "audible at the point it has reached";
    manager->PauseAmbientAudio();
    manager->PlayAmbientAudio();
    EXPECT_FLOAT_EQ(music->volume, 0.8f) << "off and on again: still the scene's volume";
}

TEST_F(AudioManagerTest, ALaterManagerTakesOverTheInstanceAndTheOldOneGoes) {
    // The handle compares equal to null once its component is gone, so it can still be asked after
    // the takeover, when the raw manager pointer must not be used.
    Handle<AudioManager> first(manager);
    EXPECT_EQ(AudioManager::instance, first);
    auto& second = game.scene().createObject("audio2").addComponent<AudioManager>();
    EXPECT_TRUE(first == nullptr);
    EXPECT_EQ(AudioManager::instance.get(), &second);
    EXPECT_NE(game.scene().find("audio"), nullptr) << "only the component goes, not its object";
}

TEST_F(AudioManagerTest, ARequestAllocatesNothing) {
    // One request is made before counting starts, so that work done only on first use is not
    // charged to the 1000 requests below. Both names exist, so the logging of errors is not
    // measured.
    manager->PlayInGame("shoot");
    const long long before = testing_support::allocationCount();
    for (int i = 0; i < 1000; ++i) manager->PlayInGame(i % 2 ? "shoot" : "die");
    EXPECT_EQ(testing_support::allocationCount() - before, 0);
}
