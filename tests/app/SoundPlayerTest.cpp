// Sound through SDL_mixer: silent with one warning when there is no device, and, on SDL's dummy
// device (no sound card needed), each source's play, volume, mute, pause and stop reach its channel.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/sound/AudioDevice.h"
#include "app/sound/SoundPlayer.h"
#include "app/sound/SoundSynth.h"
#include "platform/core/Audio.h"
#include "platform/core/Scene.h"
#include "support/TestGame.h"
#include "support/WasmSkips.h"

namespace {

using namespace platform;

/// The one channel that is playing, or -1.
int playingChannel() {
    // Mix_Playing also counts a paused channel as playing, so a paused sound is still found here.
    // The -2 for several channels makes a check for "0 or more" mean exactly one channel.
    int found = -1;
    for (int ch = 0; ch < app::AudioDevice::kChannels; ++ch)
        if (Mix_Playing(ch)) {
            if (found >= 0) return -2;  // more than one
            found = ch;
        }
    return found;
}

/// Every clip the game has, the music first (as the game prepares them).
std::vector<std::string_view> allClips() {
    // The order matters to the tests below: front() is a music clip, the first to be made, and
    // back() is a sound effect, the last in the queue.
    std::vector<std::string_view> clips(app::musicNames().begin(), app::musicNames().end());
    clips.insert(clips.end(), app::soundEffectNames().begin(), app::soundEffectNames().end());
    return clips;
}

/// The bytes a chunk of `name` holds on `device`.
std::size_t chunkBytesOf(std::string_view name, const app::AudioDevice& device) {
    const app::DeviceFormat& f = device.format();
    const std::size_t frames = app::synthesizedFrames(name);
    // Rounds up, so a partly filled last frame still counts: 3 frames at 44100 Hz become 1.5 at
    // 22050 Hz, which is 2 device frames.
    const auto deviceFrames =
        (frames * static_cast<std::size_t>(f.frequency) + app::kSynthSampleRate - 1) / app::kSynthSampleRate;
    // SDL keeps the sample width in bits inside the format value, so a 16-bit format gives 2 bytes
    // per sample and channel. The clip is taken as mono, spread over the device's channels.
    return deviceFrames * static_cast<std::size_t>(f.channels) * (SDL_AUDIO_BITSIZE(f.format) / 8);
}

TEST(AudioDevice, WithoutADeviceTheGameRunsSilentAndSaysSoOnce) {
    // Set before open(), as SDL picks its driver when audio starts. An unknown name makes that
    // fail on a machine that has a sound card too.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing_support::TestGame game;
    {
        app::AudioDevice device;
        EXPECT_FALSE(device.open());
        EXPECT_FALSE(device.open());
        EXPECT_FALSE(device.isOpen());
        EXPECT_EQ(device.makeChunk(app::synthesize("coin"), app::kSynthSampleRate, 1), nullptr);
        app::addSynthesizedClips(game.engine.audio());
        app::SoundPlayer player(device);
        AudioSource* source = nullptr;
        game.build([&](Scene& s) {
            source = &s.createObject("Speaker").addComponent<AudioSource>();
            source->setClip("coin");
        });
        source->play();
        game.frames(1);
        player.sync(game.engine.audio());  // nothing to play on, nothing breaks
    }
    // One warning is expected although open() failed twice and a player was then synced against
    // the closed device.
    EXPECT_EQ(game.log.countContaining(LogLevel::Warning, "No audio device: the game runs silent"), 1);
    unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioDevice, WavEncodingKeepsTheSamples) {
    const std::vector<float> samples{0.0f, 1.0f, -1.0f, 0.5f, 2.0f};
    const std::string wav = app::encodeWav(samples, 22050, 1);
    // A 44-byte header, then 2 bytes per sample: five samples give 54 bytes.
    ASSERT_EQ(wav.size(), 44u + 2 * samples.size());
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    auto sample = [&](std::size_t i) {
        // WAV samples are little-endian. Each byte goes through unsigned char first, or a low byte
        // of 0x80 and up would be sign-extended and spoil the high one. Bytes 0x01 0x80 give
        // 0x8001, which is -32767.
        return static_cast<std::int16_t>(static_cast<unsigned char>(wav[44 + 2 * i]) |
                                         (static_cast<unsigned char>(wav[45 + 2 * i]) << 8));
    };
    EXPECT_EQ(sample(1), 32767);
    EXPECT_EQ(sample(2), -32767);
    // 0.5 * 32767 is 16383.5, so this expects rounding to the nearest step, not truncation to
    // 16383.
    EXPECT_EQ(sample(3), 16384);
    EXPECT_EQ(sample(4), 32767) << "out of range is clamped, not wrapped";
}

/// The 16-bit samples `writer` wrote.
std::vector<std::int16_t> shortsOf(const app::ChunkWriter& writer) {
    const auto bytes = writer.bytes();
    // Takes two bytes per sample, so it only fits a writer whose device format is 16-bit. The copy
    // avoids reading the byte buffer through a short pointer.
    std::vector<std::int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

TEST(ChunkWriter, ConvertsToTheDevicesRateFormatAndChannels) {
    // The SYS formats use the machine's own byte order, which lets the tests copy the bytes
    // straight into shorts or floats.
    const app::DeviceFormat stereo16{44100, AUDIO_S16SYS, 2};
    struct Case {
        const char* what;
        app::DeviceFormat to;
        std::vector<float> samples;
        int rate;
        int channels;
        float gain;
        std::vector<float> expected;  // the device's samples, in -1..1
    };
    // Expected values are interleaved by channel. At twice the rate, output frame 1 sits at source
    // position 0.5, giving 0.25, and frame 3 at 1.5 has no next sample, so it repeats 0.5. With
    // gain 2, 0.8 becomes 1.6 and is clamped to 1. Mixing down averages: (0.2 + 0.4) / 2 is 0.3.
    const std::vector<Case> cases{
        {"the same rate, spread over both channels",
         stereo16,
         {0.0f, 0.5f, -0.25f},
         44100,
         1,
         1.0f,
         {0.0f, 0.0f, 0.5f, 0.5f, -0.25f, -0.25f}},
        {"twice the rate: every other frame halfway between, the last held",
         stereo16,
         {0.0f, 0.5f},
         22050,
         1,
         1.0f,
         {0.0f, 0.0f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f}},
        {"half the rate keeps every other frame",
         {22050, AUDIO_S16SYS, 1},
         {0.1f, 0.2f, 0.3f, 0.4f},
         44100,
         1,
         1.0f,
         {0.1f, 0.3f}},
        {"scaled, clamped, and nothing that is not a number",
         {44100, AUDIO_F32SYS, 1},
         {0.25f, 0.8f, -0.9f, std::nanf("")},
         44100,
         1,
         2.0f,
         {0.5f, 1.0f, -1.0f, 0.0f}},
        {"stereo mixed down to one channel",
         {44100, AUDIO_F32SYS, 1},
         {0.2f, 0.4f, -1.0f, 0.0f},
         44100,
         2,
         1.0f,
         {0.3f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::ChunkWriter writer(c.to, c.samples, c.rate, c.channels, c.gain);
        // frames() is already known before anything is written. One frame holds a sample for each
        // channel, hence the multiplication.
        ASSERT_EQ(writer.frames() * static_cast<std::size_t>(c.to.channels), c.expected.size());
        // advance() takes a number of frames to write and returns true once the whole clip is
        // done, so asking for all of them must finish in one call.
        EXPECT_TRUE(writer.advance(writer.frames()));
        std::vector<float> got;
        if (c.to.format == AUDIO_F32SYS) {
            got.resize(writer.bytes().size() / 4);
            std::memcpy(got.data(), writer.bytes().data(), got.size() * 4);
        } else {
            for (std::int16_t s : shortsOf(writer)) got.push_back(static_cast<float>(s) / 32767.0f);
        }
        ASSERT_EQ(got.size(), c.expected.size());
        // The tolerance is wider than one 16-bit step, about 3e-5, so rounding to shorts passes
        // while a wrong interpolation or gain does not.
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-4f) << i;
    }
}

TEST(ChunkWriter, WritingInPiecesGivesWhatWritingAtOnceGives) {
    const std::vector<float> samples = app::synthesize("coin");
    const app::DeviceFormat phone{48000, AUDIO_S16SYS, 2};
    app::ChunkWriter whole(phone, samples, app::kSynthSampleRate, 1, 1.2f);
    whole.advance(whole.frames());
    app::ChunkWriter pieces(phone, samples, app::kSynthSampleRate, 1, 1.2f);
    int calls = 0;
    // Piece sizes run 1, 4, 13, 40, 121, 364, 93 and so on, always within 1 to 1000, so the cuts
    // fall at uneven places in the resampling. An error in the position carried from one call to
    // the next would show as a differing sample.
    for (std::size_t piece = 1; !pieces.advance(piece); piece = piece * 3 % 1000 + 1) ++calls;
    // Guards the test itself: if the clip were finished in a few calls, the comparison would say
    // little about writing in pieces.
    EXPECT_GT(calls, 10);
    EXPECT_EQ(shortsOf(pieces), shortsOf(whole));
    // Rounded up like any converted length: one sample at 44100 Hz would take 2 frames at 48000
    // Hz.
    EXPECT_EQ(whole.frames(), (samples.size() * 48000 + 44099) / 44100);
}

TEST(ChunkWriter, WritesNothingForAFormatItDoesNotKnowOrNoSamples) {
    const std::vector<float> samples{0.5f, 0.5f};
    EXPECT_FALSE(app::ChunkWriter::writes({44100, AUDIO_U8, 2}));
    app::ChunkWriter bytes8({44100, AUDIO_U8, 2}, samples, 44100, 1, 1.0f);
    EXPECT_EQ(bytes8.frames(), 0u);
    // With zero frames to write, the first call already reports completion, so a loop that runs
    // until advance() returns true ends at once.
    EXPECT_TRUE(bytes8.advance(100));
    app::ChunkWriter empty({44100, AUDIO_S16SYS, 2}, {}, 44100, 1, 1.0f);
    EXPECT_EQ(empty.frames(), 0u);
}

// Opens the dummy device and builds a scene with one looping music source. Tests change a source,
// run a frame, then read the result from SDL_mixer's channels. Tests that make their own player
// share this device and don't sync the fixture's player, so just one player drives the channels.
class SoundPlayback : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_WITHOUT_AUDIO_THREAD();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(device.open()) << SDL_GetError();
        app::addSynthesizedClips(game.engine.audio());
        player = std::make_unique<app::SoundPlayer>(device);
        // Runs after the clips are registered, since it makes them from what the game's audio
        // holds.
        player->prepare(game.engine.audio(), app::musicNames());
        game.build([this](Scene& s) {
            music = &s.createObject("Music").addComponent<AudioSource>();
            music->setClip(std::string(app::kLevelMusic));
            // Looping keeps the channel busy however long a test takes, so silence means the
            // source was stopped or removed, not that the clip ran out.
            music->loop = true;
        });
    }
    void TearDown() override {
        // The player works on the device, so it goes first. Resetting is harmless if SetUp stopped
        // before creating it.
        player.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    void frame() {
        game.frames(1);
        // Requests and settings on a source reach the mixer in sync(), so a test must run a frame
        // between a change and its check. The game's own frame comes first, letting sync see its
        // outcome.
        player->sync(game.engine.audio());
    }

    testing_support::TestGame game;
    app::AudioDevice device;
    // Declared after the device, so it is also destroyed before it.
    std::unique_ptr<app::SoundPlayer> player;
    AudioSource* music = nullptr;
};

TEST_F(SoundPlayback, ChannelsFollowTheirSources) {
    frame();
    EXPECT_EQ(playingChannel(), -1) << "nothing plays before it is asked to";

    music->volume = 0.5f;
    game.engine.audio().setMasterVolume(0.5f);
    music->play();
    frame();
    const int channel = playingChannel();
    ASSERT_GE(channel, 0);
    // A volume of -1 reads without setting. SDL_mixer's full volume is 128: 0.5 * 0.5 * 128 is 32,
    // and the headroom halves that to 16.
    EXPECT_EQ(Mix_Volume(channel, -1), 16) << "volume times the master volume, mixed with headroom";

    music->mute = true;
    frame();
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
    music->mute = false;

    music->pause();
    frame();
    EXPECT_TRUE(Mix_Paused(channel));
    music->resume();
    frame();
    EXPECT_FALSE(Mix_Paused(channel));

    music->stop();
    frame();
    EXPECT_EQ(playingChannel(), -1);
    music->play();
    frame();
    EXPECT_GE(playingChannel(), 0) << "a stopped source plays again on its next request";
}

TEST_F(SoundPlayback, SuspendingPausesAllAndResumingKeepsPausedSourcesPaused) {
    AudioSource* effect = &game.scene().createObject("Effect").addComponent<AudioSource>();
    effect->setClip(std::string(app::kMenuMusic));
    music->play();
    effect->play();
    frame();
    effect->pause();
    frame();
    player->setSuspended(true);
    // Paused channels still count as playing, so this loop reaches both sources, including the one
    // paused before the suspension.
    for (int ch = 0; ch < app::AudioDevice::kChannels; ++ch)
        if (Mix_Playing(ch)) EXPECT_TRUE(Mix_Paused(ch));
    player->setSuspended(false);
    int paused = 0, running = 0;
    for (int ch = 0; ch < app::AudioDevice::kChannels; ++ch)
        if (Mix_Playing(ch)) (Mix_Paused(ch) ? paused : running) += 1;
    // The effect was paused by its own source, so lifting the suspension must not start it again;
    // only the music runs on.
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(running, 1);
}

TEST_F(SoundPlayback, ASourceThatGoesAwayFallsSilent) {
    music->play();
    frame();
    ASSERT_GE(playingChannel(), 0);
    // Nobody calls stop() here: the sync has to notice that the source is gone and free its
    // channel.
    game.scene().find("Music")->destroy();
    frame();
    EXPECT_EQ(playingChannel(), -1);
}

TEST_F(SoundPlayback, ClipsMadeInTheBackgroundPlayWhenFirstAskedFor) {
    // Asked for at once: the last clip named is still waiting for the worker, or being made by it.
    const std::vector<std::string_view> clips = allClips();
    // The two extremes of the queue: the last clip has the most work ahead of it, while the first
    // may be in the making when it is asked for.
    for (std::string_view asked : {clips.back(), clips.front()}) {
        app::SoundPlayer early(device, false);
        early.prepareInBackground(game.engine.audio(), clips);
        AudioSource* source = &game.scene().createObject("Speaker").addComponent<AudioSource>();
        source->setClip(std::string(asked));
        source->play();
        game.frames(1);
        early.sync(game.engine.audio());
        EXPECT_GE(playingChannel(), 0) << asked;
        // Silences this clip before the next round. The channels belong to the shared device, and
        // a leftover sound would make playingChannel() return -2.
        source->object().destroy();
        game.frames(1);
        early.sync(game.engine.audio());
    }  // each player goes while its worker may still be making clips
}

TEST_F(SoundPlayback, MadeOverFramesTheFirstFrameWaitsForNoSoundAndTheMusicStartsOnceMade) {
    app::SoundPlayer spread(device, true);
    const auto clips = allClips();
    spread.prepareInBackground(game.engine.audio(), clips);
    music->play();
    game.frames(1);
    spread.sync(game.engine.audio());
    EXPECT_EQ(playingChannel(), -1) << "the first frame makes nothing, so nothing is ready to play";
    EXPECT_FALSE(spread.prepared());

    // Starts at 1 for the frame already run. The count carries on through both loops, so the
    // second limit of 2000 covers the whole preparation.
    int frames = 1;
    for (; playingChannel() < 0 && frames < 600; ++frames) {
        game.frames(1);
        spread.sync(game.engine.audio());
    }
    const int channel = playingChannel();
    ASSERT_GE(channel, 0) << "the music starts once it is made";
    // alen is the chunk's length in bytes. Comparing it with the full converted length shows that
    // playback did not begin on a partly written clip.
    EXPECT_EQ(Mix_GetChunk(channel)->alen, chunkBytesOf(app::kLevelMusic, device))
        << "all of it, from the start";
    for (; !spread.prepared() && frames < 2000; ++frames) {
        game.frames(1);
        spread.sync(game.engine.audio());
    }
    EXPECT_TRUE(spread.prepared()) << "after " << frames << " frames";
    // The same channel also means that no second one started, as that would give -2.
    EXPECT_EQ(playingChannel(), channel) << "the music goes on while the rest is made";
}

TEST_F(SoundPlayback, MadeOverFramesAShortSoundPlayedBeforeItIsMadeIsMadeAtOnce) {
    app::SoundPlayer spread(device, true);
    spread.prepareInBackground(game.engine.audio(), allClips());
    for (std::string_view name : app::soundEffectNames()) {
        AudioSource* effect = &game.scene().createObject("Effect").addComponent<AudioSource>();
        effect->setClip(std::string(name));
        effect->play();
        game.frames(1);
        // A single sync must be enough, although the effects come after all the music in the queue
        // and little of it can be ready.
        spread.sync(game.engine.audio());
        const int channel = playingChannel();
        ASSERT_GE(channel, 0) << name << " sounds on the frame it is asked for";
        EXPECT_EQ(Mix_GetChunk(channel)->alen, chunkBytesOf(name, device)) << name;
        // Removed and synced away before the next effect, so that each check finds one channel and
        // not two.
        effect->object().destroy();
        game.frames(1);
        spread.sync(game.engine.audio());
    }
}

TEST_F(SoundPlayback, EachPlayRequestStartsOverWithoutOverlapping) {
    AudioSource* shot = &game.scene().createObject("Gun").addComponent<AudioSource>();
    shot->setClip("explosion");
    shot->play();
    frame();
    // Two requests before one sync, made while the first shot may still sound. A channel for each
    // would give -2 below.
    shot->play();
    shot->play();
    frame();
    EXPECT_GE(playingChannel(), 0) << "exactly one channel: a sound never overlaps itself";
}

}  // namespace

namespace {

TEST(SoundMix, ManyLoudSoundsAtOnceNeverReachFullScale) {
    SKIP_WITHOUT_AUDIO_THREAD();
    // SDL's disk driver writes what the device plays into a file, in real time.
    testing_support::TestGame game;
    const std::string file = game.dataDir() + "/mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // Both variables must be set before the device opens, as SDL reads them while starting the
    // driver.
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        app::AudioDevice device;
        ASSERT_TRUE(device.open()) << SDL_GetError();
        app::addSynthesizedClips(game.engine.audio());
        app::SoundPlayer player(device);
        std::vector<AudioSource*> sources;
        game.build([&](Scene& s) {
            // Explosions, deaths and the music at full volume, all at once: their sum is far past
            // full scale.
            for (const char* clip : {"explosion", "die", "explosion", "lose", "win", "level music"})
                for (int copy = 0; copy < 2; ++copy) {
                    sources.push_back(&s.createObject(clip).addComponent<AudioSource>());
                    sources.back()->setClip(clip);
                }
        });
        for (AudioSource* source : sources) source->play();
        game.frames(1);
        player.sync(game.engine.audio());
        // Leaves time for about 0.9 seconds of output, above the half second required below.
        // Leaving the block then closes the device, so the file is complete before it is read.
        SDL_Delay(900);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_TRUE(f);
    // Room for one second of 16-bit stereo at 44100 Hz; the resize then trims it to what was read.
    std::vector<std::int16_t> samples(44100 * 2);
    samples.resize(std::fread(samples.data(), sizeof(std::int16_t), samples.size(), f));
    std::fclose(f);
    ASSERT_GT(samples.size(), 44100u) << "half a second or more was played";
    int loudest = 0;
    // Widened to int before abs, because 32768, the magnitude of the lowest 16-bit value, does not
    // fit in 16 bits.
    for (std::int16_t s : samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    // -1 dB is a factor of about 0.891, so the peak may reach 29196. The lower bound below is
    // 22937, which catches a limiter that turns everything down too far.
    EXPECT_LE(loudest, static_cast<int>(0.891f * 32768.0f)) << "at most -1 dBFS";
    EXPECT_GE(loudest, static_cast<int>(0.7f * 32768.0f)) << "loud, not ducked to nothing";
}

}  // namespace
