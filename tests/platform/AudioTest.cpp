// The audio model: sources playing clips on real time, and the master volume; quality presets.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Quality.h"
#include "support/TestGame.h"

namespace {

using namespace platform;
using testing_support::TestGame;

// A silent mono clip of `seconds` at 100 frames per second.
ClipRef clip(std::string name, double seconds) {
    // A clip's length follows from its sample count and rate: 0.5 s at 100 per second is 50
    // samples. The low rate keeps the clips small.
    auto c = std::make_shared<SoundClip>();
    c->name = std::move(name);
    c->sampleRate = 100;
    c->samples.assign(static_cast<std::size_t>(seconds * 100), 0.0f);
    return c;
}

// Clips are added to the engine's mixer and outlast a scene, so a test may build another scene and
// still play "music".
class Audio : public ::testing::Test {
  protected:
    void SetUp() override {
        game.engine.audio().addClip(clip("shoot", 0.5));
        game.engine.audio().addClip(clip("music", 2.0));
        game.build([&](Scene& s) {
            shoot = &s.createObject("Shoot").addComponent<AudioSource>();
            shoot->setClip("shoot");
            music = &s.createObject("Music").addComponent<AudioSource>();
            music->setClip("music");
            music->loop = true;
        });
    }

    TestGame game;
    // Both sources belong to the scene built in SetUp. A test that builds another scene must not
    // use these pointers afterwards.
    AudioSource* shoot = nullptr;
    AudioSource* music = nullptr;
};

TEST_F(Audio, PlayStartsFromTheBeginningEvenWhenPlaying) {
    shoot->play();
    game.seconds(0.25);
    EXPECT_NEAR(shoot->position(), 0.25, 1e-6);
    shoot->play();  // a sound never overlaps itself: it starts over
    EXPECT_TRUE(shoot->isPlaying());
    EXPECT_EQ(shoot->position(), 0.0);
    // The restart counts as a second play, although the first did not reach its end.
    EXPECT_EQ(shoot->playCount(), 2u);
}

TEST_F(Audio, PauseAndResumeGoOnAtTheSamePoint) {
    music->play();
    game.seconds(0.5);
    music->pause();
    EXPECT_FALSE(music->isPlaying());
    // A second passes while paused and the position must not move, so that resume goes on from 0.5
    // s to 0.75 s.
    game.seconds(1.0);
    EXPECT_NEAR(music->position(), 0.5, 1e-6);
    music->resume();
    EXPECT_TRUE(music->isPlaying());
    game.seconds(0.25);
    EXPECT_NEAR(music->position(), 0.75, 1e-6);

    // Stopping differs from pausing in that it rewinds to 0 and leaves no paused state for resume
    // to pick up.
    music->stop();
    music->resume();  // nothing to resume after a stop
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->position(), 0.0);
}

TEST_F(Audio, AClipThatDoesNotLoopStopsAtItsEndOnRealTime) {
    game.engine.time().timeScale = 0.0f;  // paused game: sounds still run out
    shoot->play();
    music->play();
    // The clip lasts 0.5 s, so it is probed at 0.45 s and at 0.55 s, on either side of its end.
    // Once finished, its position reads 0 and not its length.
    game.seconds(0.45);
    EXPECT_TRUE(shoot->isPlaying());
    game.seconds(0.1);
    EXPECT_FALSE(shoot->isPlaying());
    EXPECT_EQ(shoot->position(), 0.0);
    game.seconds(2.0);  // 2.55 s into a 2 s loop
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->position(), 0.55, 1e-3);
}

TEST_F(Audio, MasterVolumeScalesEverySourceAndMuteSilences) {
    AudioMixer& mixer = game.engine.audio();
    music->volume = 0.5f;
    // What is heard is the source's volume times the master: 0.5 * 1 here, then 0.5 * 0.
    EXPECT_FLOAT_EQ(music->audibleVolume(), 0.5f);
    mixer.setMasterVolume(0.0f);
    EXPECT_FLOAT_EQ(music->audibleVolume(), 0.0f);
    // A master volume above 1 is limited to 1, so the silence checked next comes from the mute
    // alone.
    mixer.setMasterVolume(2.0f);
    EXPECT_FLOAT_EQ(mixer.masterVolume(), 1.0f);
    music->mute = true;
    EXPECT_FLOAT_EQ(music->audibleVolume(), 0.0f);
    music->play();
    EXPECT_TRUE(music->isPlaying()) << "a muted source plays on, silent";
}

TEST_F(Audio, PlayWhenActivatedStartsOnActivationAndDeactivationStops) {
    AudioSource* ambient = nullptr;
    SceneObject* holder = nullptr;
    game.build([&](Scene& s) {
        holder = &s.createObject("Ambient");
        // Switched off before the source is added, so that building the scene cannot activate it.
        holder->setSwitchedOn(false);
        ambient = &holder->addComponent<AudioSource>();
        ambient->setClip("music");
        ambient->playOnAwake = true;
    });
    EXPECT_FALSE(ambient->isPlaying());
    // No frame runs between the switch and the check: the sound has to start within the call
    // itself.
    holder->setSwitchedOn(true);
    EXPECT_TRUE(ambient->isPlaying());
    holder->setSwitchedOn(false);
    EXPECT_FALSE(ambient->isPlaying());
}

TEST_F(Audio, TheMixerListsTheLiveSourcesOfTheRunningScene) {
    EXPECT_EQ(game.engine.audio().sources().size(), 2u);
    // Replacing the scene destroys both sources, and the mixer has to drop them, or the frames
    // below would advance dead objects.
    game.build([](Scene&) {});
    EXPECT_TRUE(game.engine.audio().sources().empty());
    game.frames(2);  // advancing with no sources is fine
}

TEST_F(Audio, AnUnknownClipCannotPlay) {
    shoot->setClip("no such clip");
    shoot->play();
    EXPECT_FALSE(shoot->isPlaying());
    // The count rises with the call to play(), even when no sound results, so it does not prove
    // that something was heard.
    EXPECT_EQ(shoot->playCount(), 1u);
}

TEST(Quality, PresetsSwitchAtOnceByIndex) {
    Engine engine;
    QualitySettings& quality = engine.quality();
    EXPECT_EQ(quality.currentIndex(), 2);
    quality.setCurrentIndex(0);
    EXPECT_EQ(quality.currentIndex(), 0);
    EXPECT_FALSE(quality.current().glow);
    quality.setCurrentIndex(2);
    EXPECT_TRUE(quality.current().glow);
    EXPECT_GT(quality.current().particleScale, quality.presets()[0].particleScale);
    // No preset has this index. The selection stays on 2, where it stood before the call.
    quality.setCurrentIndex(7);
    EXPECT_EQ(quality.currentIndex(), 2);
    // The new list has one entry, so the current index of 2 no longer fits and has to become 0.
    quality.setPresets({{"Only"}});
    EXPECT_EQ(quality.currentIndex(), 0);
}

}  // namespace
