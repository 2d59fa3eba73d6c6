// The synthesiser: every sound the game requests and both music loops exist, are audible, of a
// length that fits their use, within range, and the same every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "app/sound/SoundSynth.h"
#include "platform/core/Audio.h"
#include "support/TestGame.h"

namespace {

using app::kSynthSampleRate;

double seconds(const std::vector<float>& samples) {
    return static_cast<double>(samples.size()) / kSynthSampleRate;
}

double rms(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

/// -1 dBFS: no clip of the game's comes nearer full scale than this.
constexpr float kMinusOneDb = 0.891f;

float peak(const std::vector<float>& samples) {
    float p = 0.0f;
    for (float s : samples) p = std::max(p, std::abs(s));
    return p;
}

TEST(SoundSynth, EveryRequestedSoundHasARecipe) {
    const std::vector<std::string> requested{
        "shoot",     "dash",    "bullet hit", "die", "coin", "wave indicator", "break block",
        "explosion", "powerup", "dialogue",   "win", "lose", "uiButtonClick"};
    std::vector<std::string> listed(app::soundEffectNames().begin(), app::soundEffectNames().end());
    EXPECT_EQ(listed, requested);
}

TEST(SoundSynth, SoundsAreAudibleShortAndClean) {
    for (std::string_view name : app::soundEffectNames()) {
        SCOPED_TRACE(std::string(name));
        const auto samples = app::synthesize(name);
        EXPECT_GE(seconds(samples), 0.03);
        EXPECT_LE(seconds(samples), 1.5) << "a named sound is a short effect";
        EXPECT_GT(rms(samples), 0.03) << "audible";
        EXPECT_LE(peak(samples), kMinusOneDb);
        EXPECT_GT(peak(samples), 0.3f);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); }));
        // No click at the ends: the first and last samples are near silence.
        EXPECT_LT(std::abs(samples.front()), 0.05f);
        EXPECT_LT(std::abs(samples.back()), 0.05f);
    }
}

TEST(SoundSynth, QuickSoundsStayQuick) {
    // Sounds that repeat fast (every shot, every message, every click) must not pile up.
    for (const char* name : {"shoot", "dialogue", "uiButtonClick", "bullet hit"})
        EXPECT_LE(seconds(app::synthesize(name)), 0.2) << name;
}

TEST(SoundSynth, MusicLoopsAreLongAndRepeatWithoutAClick) {
    for (std::string_view name : app::musicNames()) {
        SCOPED_TRACE(std::string(name));
        const auto samples = app::synthesize(name);
        EXPECT_GE(seconds(samples), 4.0);
        EXPECT_LE(seconds(samples), 60.0);
        EXPECT_GT(rms(samples), 0.03);
        EXPECT_LE(peak(samples), kMinusOneDb);
        // Where the loop wraps round, the last sample leads into the first without a jump.
        EXPECT_LT(std::abs(samples.back() - samples.front()), 0.02f);
        EXPECT_LT(std::abs(samples.front()), 0.02f);
    }
    EXPECT_NE(app::synthesize(app::kMenuMusic), app::synthesize(app::kLevelMusic));
}

TEST(SoundSynth, SameNameSameSamplesAndNamesAreExact) {
    EXPECT_EQ(app::synthesize("explosion"), app::synthesize("explosion"));
    EXPECT_NE(app::synthesize("win"), app::synthesize("lose"));
    EXPECT_TRUE(app::synthesize("Shoot").empty());
    EXPECT_TRUE(app::synthesize("shoot ").empty());
    EXPECT_TRUE(app::synthesize("").empty());
}

TEST(SoundSynth, MadeInPiecesEverySoundComesOutAsMadeAtOnce) {
    for (auto names : {app::soundEffectNames(), app::musicNames()})
        for (std::string_view name : names) {
            app::SoundMaking making(name);
            // Pieces of uneven sizes, so that they end inside voices and across them.
            std::size_t piece = 1;
            int calls = 0;
            while (!making.advance(piece)) {
                piece = piece * 7 % 5003 + 1;
                ++calls;
            }
            EXPECT_GT(calls, 2) << name;
            EXPECT_EQ(making.take(), app::synthesize(name)) << name;
        }
    app::SoundMaking nothing("Shoot");
    EXPECT_TRUE(nothing.done());
    EXPECT_TRUE(nothing.take().empty());
}

TEST(SoundSynth, ClipsReachTheEngineLibraryWithTheLengthOfWhatTheyWillSoundAndPlayForIt) {
    testing_support::TestGame game;
    app::addSynthesizedClips(game.engine.audio());
    for (auto names : {app::soundEffectNames(), app::musicNames()})
        for (std::string_view name : names) {
            platform::ClipRef clip = game.engine.audio().findClip(name);
            ASSERT_TRUE(clip) << name;
            EXPECT_EQ(clip->sampleRate, kSynthSampleRate);
            EXPECT_EQ(clip->channels, 1);
            EXPECT_TRUE(clip->samples.empty())
                << name << ": made only when played, so a silent start is quick";
            EXPECT_EQ(clip->frameCount(), app::synthesize(name).size()) << name;
        }

    // A source naming a clip plays it for the clip's length, headless as on a device.
    platform::AudioSource* source = nullptr;
    game.build([&](platform::Scene& s) {
        source = &s.createObject("Speaker").addComponent<platform::AudioSource>();
        source->setClip("die");
    });
    source->play();
    const double length = game.engine.audio().findClip("die")->duration();
    game.seconds(length - 0.1);
    EXPECT_TRUE(source->isPlaying());
    game.seconds(0.2);
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
