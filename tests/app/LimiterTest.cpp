// The limiter at the end of the mix: quiet sound passes untouched (only late by the look-ahead),
// nothing loud ever passes the ceiling, the gain comes back after a peak, both channels move
// together, and the way the stream is cut into buffers changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "app/sound/Limiter.h"
#include "support/TestGame.h"

namespace {

using app::Limiter;

// Shared by the limiter's settings and the generated streams, so the frame at time t is t times
// this rate.
constexpr int kRate = 44100;
constexpr float kCeiling = 0.84f;

// With a gain of 2 a sample of 10000 leaves as 20000. Anything above 0.42 of full scale would pass
// the ceiling of 0.84 once doubled, so that is where limiting has to begin.
Limiter::Settings settings() {
    Limiter::Settings s;
    s.sampleRate = kRate;
    s.channels = 2;
    s.gain = 2.0f;  // the mix is made at half volume, as the device makes it
    s.ceiling = kCeiling;
    return s;
}

/// `seconds` of stereo, each frame's two samples given by `left` and `right` at time t (full
/// scale 1), as the mixer would hand them over: clamped to 16 bits.
std::vector<std::int16_t> stream(double seconds, const std::function<float(double)>& left,
                                 const std::function<float(double)>& right) {
    // Samples are interleaved, left then right, so half a second is 22050 frames but 44100 values.
    // Clamping comes before the narrowing cast: 1.0 gives 32768, which does not fit 16 bits and is
    // stored as 32767, and a sine of amplitude 1.5 gets flat tops.
    std::vector<std::int16_t> out;
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        for (float v : {left(t), right(t)})
            out.push_back(static_cast<std::int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L)));
    }
    return out;
}

float sine(double t, double hz, float amplitude) {
    return amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * t));
}

int loudest(const std::vector<std::int16_t>& s) {
    int most = 0;
    // Widened to int because the lowest sample, -32768, has a size that 16 bits cannot hold.
    for (std::int16_t v : s) most = std::max(most, std::abs(static_cast<int>(v)));
    return most;
}

// The louder tone peaks at 0.3, or 0.6 after the gain, which stays under the ceiling, so no
// limiting is called for and the output can be compared sample by sample.
TEST(Limiter, QuietSoundPassesAtItsGainOnlyLateByTheLookAhead) {
    Limiter limiter(settings());
    const auto in = stream(
        0.5, [](double t) { return sine(t, 440, 0.3f); }, [](double t) { return sine(t, 660, -0.2f); });
    auto out = in;
    limiter.process(out);
    // The delay is counted in frames; doubled, it is an offset into the interleaved samples.
    const auto delay = static_cast<std::size_t>(limiter.delayFrames()) * 2;
    ASSERT_GT(delay, 0u);
    for (std::size_t i = 0; i < delay; ++i) EXPECT_EQ(out[i], 0) << "silence while the look-ahead fills";
    int worst = 0;
    // The output is as long as the input, so the last stretch of input, as long as the delay, has
    // not come out yet and is not compared.
    for (std::size_t i = delay; i < out.size(); ++i)
        worst = std::max(worst, std::abs(out[i] - 2 * in[i - delay]));
    EXPECT_LE(worst, 1) << "twice the input, to the last bit";
}

TEST(Limiter, NothingLoudPassesTheCeiling) {
    struct Case {
        const char* what;
        std::function<float(double)> left, right;
    };
    // Each case exceeds the ceiling once doubled, and they differ in how the peak arrives:
    // steadily, clipped, as a single spike, with a hard edge, or on top of a quiet tone.
    const std::vector<Case> cases{
        {"a loud tone", [](double t) { return sine(t, 220, 0.9f); },
         [](double t) { return sine(t, 220, 0.9f); }},
        {"a mix clipped at full scale", [](double t) { return sine(t, 90, 1.5f); },
         [](double t) { return sine(t, 90, -1.5f); }},
        {"one sample at full scale in silence",
         [](double t) { return t >= 0.1 && t < 0.1 + 1.0 / kRate ? 1.0f : 0.0f; },
         [](double) { return 0.0f; }},
        {"bursts that start at once", [](double t) { return std::fmod(t, 0.05) < 0.01 ? 1.0f : 0.02f; },
         [](double t) { return std::fmod(t, 0.05) < 0.01 ? -1.0f : -0.02f; }},
        {"a quiet tone under a sudden blast",
         [](double t) { return sine(t, 440, 0.2f) + (t > 0.2 && t < 0.3 ? sine(t, 60, 0.8f) : 0.0f); },
         [](double t) { return sine(t, 440, 0.2f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new limiter for each case, so that no lowered gain or delayed sound carries over from
        // the one before.
        Limiter limiter(settings());
        auto out = stream(0.5, c.left, c.right);
        limiter.process(out);
        // The ceiling comes to 27525, with one step allowed for rounding. The lower bound of 19660
        // keeps an output of plain silence from passing.
        EXPECT_LE(loudest(out), static_cast<int>(kCeiling * 32768.0f) + 1);
        EXPECT_GT(loudest(out), static_cast<int>(0.6f * 32768.0f)) << "limited, not silenced";
    }
}

// The blast reaches 1.8 after the gain and has to be cut to about 0.47 of that. The right channel,
// at 0.4, needs no cut of its own, so a drop to about 0.19 there can only come from a shared gain.
TEST(Limiter, TheGainComesBackAfterAPeakAndBothChannelsMoveTogether) {
    Limiter limiter(settings());
    // A blast on the left only, then quiet on both.
    auto out = stream(
        1.0, [](double t) { return t < 0.1 ? sine(t, 100, 0.9f) : sine(t, 440, 0.2f); },
        [](double t) { return sine(t, 440, 0.2f); });
    limiter.process(out);
    // Gives the index of a frame's left sample, which is always even; the right one follows at the
    // next index.
    const auto frame = [](double t) { return static_cast<std::size_t>(t * kRate) * 2; };
    int rightDuringBlast = 0, rightLater = 0;
    for (std::size_t i = frame(0.05); i < frame(0.1); i += 2)
        rightDuringBlast = std::max(rightDuringBlast, std::abs(out[i + 1]));
    // Measured 0.8 seconds after the blast ends, which is the time the gain has to recover.
    for (std::size_t i = frame(0.9); i < frame(1.0); i += 2)
        rightLater = std::max(rightLater, std::abs(out[i + 1]));
    EXPECT_LT(rightDuringBlast, 0.6f * rightLater) << "the right ducks with the left, keeping the balance";
    EXPECT_NEAR(rightLater, 0.4f * 32768.0f, 0.01f * 32768.0f) << "back to the full gain";
}

TEST(Limiter, BuffersOfAnyLengthGiveTheSameStreamAndAllocateNothing) {
    // The left tone is driven past full scale so that the limiter is at work while the stream is
    // being cut; a quiet stream would not test the gain carried from one buffer to the next.
    const auto in = stream(
        0.3, [](double t) { return sine(t, 70, 1.2f); }, [](double t) { return sine(t, 300, 0.4f); });
    Limiter whole(settings());
    auto expected = in;
    whole.process(expected);
    for (std::size_t frames : {1u, 7u, 1024u}) {
        SCOPED_TRACE(frames);
        Limiter cut(settings());
        auto out = in;
        // Counting starts after the limiter and the copy of the input are made, as both may
        // allocate; only the calls to process are held to zero.
        const long long before = testing_support::allocationCount();
        // The last buffer may be shorter: 13230 frames in pieces of 1024 make twelve full ones and
        // one of 942.
        for (std::size_t at = 0; at < out.size(); at += frames * 2)
            cut.process(std::span(out).subspan(at, std::min(frames * 2, out.size() - at)));
        EXPECT_EQ(testing_support::allocationCount() - before, 0);
        EXPECT_EQ(out, expected);
    }
}

}  // namespace
