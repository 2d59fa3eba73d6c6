#include "app/sound/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>

#include "platform/core/Audio.h"
#include "platform/core/ComponentTypes.h"

namespace app {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kRate = static_cast<float>(kSynthSampleRate);

constexpr std::array<std::string_view, 13> kEffectNames{
    "shoot",     "dash",    "bullet hit", "die", "coin", "wave indicator", "break block",
    "explosion", "powerup", "dialogue",   "win", "lose", "uiButtonClick"};
constexpr std::array<std::string_view, 2> kMusicNames{kMenuMusic, kLevelMusic};

/// Noise from a fixed seed: the sounds never touch the game's own random source.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

  private:
    std::uint32_t state_;
};

enum class Wave { Sine, Square, Saw, Triangle };

/// sin(2 pi p) for p in 0..1, by a polynomial (within 1e-5 of it) rather than the library's sine:
/// the music's pads make most of their samples here.
float sineOfCycle(float p) {
    float x = p < 0.5f ? p : p - 1.0f;  // -0.5..0.5
    if (x > 0.25f)
        x = 0.5f - x;
    else if (x < -0.25f)
        x = -0.5f - x;
    const float z = kTwoPi * x;  // -pi/2..pi/2
    const float z2 = z * z;
    return z * (1.0f + z2 * (-1.0f / 6 + z2 * (1.0f / 120 + z2 * (-1.0f / 5040 + z2 * (1.0f / 362880)))));
}

/// The wave at `p` of its cycle (0 to 1).
float waveAt(Wave wave, float p) {
    switch (wave) {
        case Wave::Sine:
            return sineOfCycle(p);
        case Wave::Square:
            return p < 0.5f ? 0.7f : -0.7f;  // squares sound louder: keep them level
        case Wave::Saw:
            return 2.0f * p - 1.0f;
        case Wave::Triangle:
            return 4.0f * std::abs(p - 0.5f) - 1.0f;
    }
    return 0.0f;
}

/// A one-pole low-pass filter, for taming noise into whooshes and rumbles. Its coefficient is
/// recomputed only every few samples: the cutoffs glide slowly, and the exponential is the costly part.
class LowPass {
  public:
    void setCutoff(float cutoffHz) { a_ = 1.0f - std::exp(-kTwoPi * cutoffHz / kRate); }
    float operator()(float input) {
        state_ += a_ * (input - state_);
        return state_;
    }

  private:
    float a_ = 0.0f;
    float state_ = 0.0f;
};
constexpr std::size_t kCutoffEvery = 16;

float noteHz(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

/// One part of a recipe: a tone, a noise or a held note over a stretch of the sound.
struct Voice {
    enum class Kind { Sweep, Noise, Note };
    Kind kind;
    float at;      // seconds from the start of the sound
    float length;  // seconds
    Wave wave = Wave::Sine;
    float startHz;  // the tone's pitch, or the noise filter's cutoff, at the start
    float endHz;    // and at the end
    float gain;
    float attack;
    float release = 0.0f;  // held notes only
    std::uint32_t seed = 1;
};

/// What a recipe gives: the sound's length, its voices in the order they are mixed, and the peak
/// the finished sound is scaled to.
struct Score {
    std::size_t frames = 0;
    std::vector<Voice> voices;
    float peak = 1.0f;
};

Score buffer(float seconds) {
    Score score;
    score.frames = static_cast<std::size_t>(std::lround(seconds * kRate));
    return score;
}

/// Adds a tone gliding from `startHz` to `endHz` (exponentially) under a pluck envelope.
void addSweep(Score& out, float at, float length, Wave wave, float startHz, float endHz, float gain) {
    out.voices.push_back({Voice::Kind::Sweep, at, length, wave, startHz, endHz, gain, 0.004f});
}

/// Adds noise through a low-pass whose cutoff glides from `startHz` to `endHz`.
void addNoise(Score& out, float at, float length, float startHz, float endHz, float gain, std::uint32_t seed,
              float attack = 0.004f) {
    out.voices.push_back(
        {Voice::Kind::Noise, at, length, Wave::Sine, startHz, endHz, gain, attack, 0.0f, seed});
}

/// Adds a held note with a soft start and end (music and fanfares).
void addNote(Score& out, float at, float length, Wave wave, float hz, float gain, float attack = 0.01f,
             float release = 0.05f) {
    out.voices.push_back({Voice::Kind::Note, at, length, wave, hz, hz, gain, attack, release});
}

/// The finished sound is scaled so that its loudest sample reaches `peak`.
Score normalized(Score score, float peak) {
    score.peak = peak;
    return score;
}

// ---- the recipes ----

Score shoot() {
    auto out = buffer(0.14f);
    addSweep(out, 0.0f, 0.14f, Wave::Square, 1100.0f, 280.0f, 0.6f);
    addNoise(out, 0.0f, 0.04f, 6000.0f, 2000.0f, 0.3f, 11);
    return normalized(std::move(out), 0.7f);
}

Score dash() {
    auto out = buffer(0.35f);
    addNoise(out, 0.0f, 0.35f, 800.0f, 5000.0f, 1.0f, 23, 0.06f);
    addSweep(out, 0.0f, 0.3f, Wave::Sine, 180.0f, 520.0f, 0.4f);
    return normalized(std::move(out), 0.7f);
}

Score bulletHit() {
    auto out = buffer(0.12f);
    addNoise(out, 0.0f, 0.08f, 4000.0f, 800.0f, 1.0f, 37);
    addSweep(out, 0.0f, 0.12f, Wave::Sine, 260.0f, 90.0f, 0.8f);
    return normalized(std::move(out), 0.75f);
}

Score die() {
    auto out = buffer(0.9f);
    addSweep(out, 0.0f, 0.9f, Wave::Saw, 520.0f, 45.0f, 0.6f);
    addNoise(out, 0.0f, 0.7f, 3000.0f, 200.0f, 0.8f, 41);
    return normalized(std::move(out), 0.8f);
}

Score coin() {
    auto out = buffer(0.3f);
    addSweep(out, 0.0f, 0.09f, Wave::Square, noteHz(14), noteHz(14), 0.5f);   // B5
    addSweep(out, 0.07f, 0.23f, Wave::Square, noteHz(19), noteHz(19), 0.5f);  // E6
    return normalized(std::move(out), 0.6f);
}

Score waveIndicator() {
    auto out = buffer(0.75f);
    for (int beep = 0; beep < 2; ++beep) {
        const float at = 0.38f * static_cast<float>(beep);
        addNote(out, at, 0.16f, Wave::Triangle, noteHz(7), 0.6f);           // E5
        addNote(out, at + 0.16f, 0.18f, Wave::Triangle, noteHz(12), 0.6f);  // A5
    }
    return normalized(std::move(out), 0.7f);
}

Score breakBlock() {
    auto out = buffer(0.35f);
    addNoise(out, 0.0f, 0.35f, 2500.0f, 300.0f, 1.0f, 53);
    addNoise(out, 0.05f, 0.2f, 5000.0f, 1500.0f, 0.5f, 59);
    addSweep(out, 0.0f, 0.2f, Wave::Triangle, 160.0f, 70.0f, 0.6f);
    return normalized(std::move(out), 0.75f);
}

Score explosion() {
    auto out = buffer(1.2f);
    addNoise(out, 0.0f, 1.2f, 1800.0f, 80.0f, 1.0f, 61, 0.01f);
    addSweep(out, 0.0f, 1.0f, Wave::Sine, 90.0f, 30.0f, 0.9f);
    return normalized(std::move(out), 0.85f);
}

Score powerup() {
    auto out = buffer(0.55f);
    constexpr std::array<int, 4> kSteps{3, 7, 10, 15};  // C, E, G, C above A4
    for (std::size_t i = 0; i < kSteps.size(); ++i) {
        const float at = 0.09f * static_cast<float>(i);
        addSweep(out, at, 0.55f - at, Wave::Square, noteHz(kSteps[i]), noteHz(kSteps[i] + 1), 0.4f);
    }
    return normalized(std::move(out), 0.65f);
}

Score dialogue() {
    auto out = buffer(0.07f);
    addSweep(out, 0.0f, 0.07f, Wave::Square, 1250.0f, 1100.0f, 0.5f);
    return normalized(std::move(out), 0.45f);
}

Score win() {
    auto out = buffer(1.4f);
    constexpr std::array<int, 4> kFanfare{3, 7, 10, 15};
    for (std::size_t i = 0; i < kFanfare.size(); ++i) {
        const float at = 0.15f * static_cast<float>(i);
        const float length = i + 1 == kFanfare.size() ? 1.4f - at : 0.16f;
        addNote(out, at, length, Wave::Square, noteHz(kFanfare[i]), 0.4f, 0.01f, 0.3f);
        addNote(out, at, length, Wave::Triangle, noteHz(kFanfare[i] - 12), 0.4f, 0.01f, 0.3f);
    }
    return normalized(std::move(out), 0.75f);
}

Score lose() {
    auto out = buffer(1.4f);
    constexpr std::array<int, 4> kFall{3, 2, 1, -9};  // slides down, lands an octave low
    for (std::size_t i = 0; i < kFall.size(); ++i) {
        const float at = 0.3f * static_cast<float>(i);
        const float length = i + 1 == kFall.size() ? 1.4f - at : 0.28f;
        addNote(out, at, length, Wave::Saw, noteHz(kFall[i] - 12), 0.4f, 0.01f, 0.2f);
    }
    return normalized(std::move(out), 0.7f);
}

Score uiButtonClick() {
    auto out = buffer(0.05f);
    addSweep(out, 0.0f, 0.05f, Wave::Sine, 1800.0f, 900.0f, 1.0f);
    addNoise(out, 0.0f, 0.015f, 8000.0f, 4000.0f, 0.3f, 71, 0.001f);
    return normalized(std::move(out), 0.55f);
}

// Music: each loop is whole bars with every note ending inside it, so it ends in silence where it
// begins and repeats seamlessly.

constexpr float kMenuBeat = 0.6f;   // 100 beats a minute
constexpr float kLevelBeat = 0.4f;  // 150 beats a minute
constexpr int kMusicBars = 4;

Score menuMusic() {
    constexpr float kBeat = kMenuBeat;
    constexpr int kBars = kMusicBars;
    auto out = buffer(kBeat * 4 * kBars);
    // Am, F, C, G: a slow pad, with an arpeggio drifting above it.
    constexpr std::array<std::array<int, 3>, kBars> kChords{{{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}}};
    for (int bar = 0; bar < kBars; ++bar) {
        const float barStart = kBeat * 4 * static_cast<float>(bar);
        for (int n : kChords[bar])
            addNote(out, barStart, kBeat * 4, Wave::Sine, noteHz(n - 12), 0.25f, 0.4f, 0.4f);
        for (int step = 0; step < 8; ++step) {
            const int n = kChords[bar][static_cast<std::size_t>(step % 3)] + (step >= 4 ? 12 : 0);
            addNote(out, barStart + kBeat * 0.5f * static_cast<float>(step), kBeat * 0.45f, Wave::Triangle,
                    noteHz(n), 0.12f, 0.01f, 0.2f);
        }
    }
    return normalized(std::move(out), 0.5f);
}

Score levelMusic() {
    constexpr float kBeat = kLevelBeat;
    constexpr int kBars = kMusicBars;
    auto out = buffer(kBeat * 4 * kBars);
    constexpr std::array<int, kBars> kRoots{-12, -12, -16, -14};  // A, A, F, G
    for (int bar = 0; bar < kBars; ++bar) {
        const float barStart = kBeat * 4 * static_cast<float>(bar);
        for (int eighth = 0; eighth < 8; ++eighth) {
            const float at = barStart + kBeat * 0.5f * static_cast<float>(eighth);
            const int octave = eighth % 2 == 1 ? 12 : 0;
            addNote(out, at, kBeat * 0.45f, Wave::Saw, noteHz(kRoots[bar] - 12 + octave), 0.22f, 0.005f,
                    0.05f);
            addNoise(out, at, 0.05f, 9000.0f, 6000.0f, 0.12f, 100u + static_cast<std::uint32_t>(eighth),
                     0.001f);
        }
        for (int beat = 0; beat < 4; beat += 2)  // a kick on beats one and three
            addSweep(out, barStart + kBeat * static_cast<float>(beat), 0.25f, Wave::Sine, 150.0f, 45.0f,
                     0.6f);
        const std::array<int, 4> lead{kRoots[bar] + 24, kRoots[bar] + 31, kRoots[bar] + 27, kRoots[bar] + 29};
        for (int beat = 0; beat < 4; ++beat)
            addNote(out, barStart + kBeat * static_cast<float>(beat), kBeat * 0.9f, Wave::Square,
                    noteHz(lead[static_cast<std::size_t>(beat)]), 0.08f, 0.01f, 0.1f);
    }
    return normalized(std::move(out), 0.5f);
}

using Recipe = Score (*)();

struct NamedRecipe {
    std::string_view name;
    float seconds;  // what the recipe makes, known without making it
    Recipe make;
};

constexpr std::array<NamedRecipe, 15> kRecipes{{
    {"shoot", 0.14f, shoot},
    {"dash", 0.35f, dash},
    {"bullet hit", 0.12f, bulletHit},
    {"die", 0.9f, die},
    {"coin", 0.3f, coin},
    {"wave indicator", 0.75f, waveIndicator},
    {"break block", 0.35f, breakBlock},
    {"explosion", 1.2f, explosion},
    {"powerup", 0.55f, powerup},
    {"dialogue", 0.07f, dialogue},
    {"win", 1.4f, win},
    {"lose", 1.4f, lose},
    {"uiButtonClick", 0.05f, uiButtonClick},
    {kMenuMusic, kMenuBeat * 4 * kMusicBars, menuMusic},
    {kLevelMusic, kLevelBeat * 4 * kMusicBars, levelMusic},
}};

}  // namespace

std::span<const std::string_view> soundEffectNames() {
    return kEffectNames;
}
std::span<const std::string_view> musicNames() {
    return kMusicNames;
}

void registerClipNames(platform::ComponentTypes& types) {
    types.addNames("clip", kEffectNames);
    types.addNames("clip", kMusicNames);
}

/// What is made, and how far the making has gone: the voice being mixed in and its next sample,
/// with that voice's oscillator, envelope and filter as they stand, then the search for the peak.
struct SoundMaking::Work {
    Score score;
    std::vector<float> out;
    std::size_t voice = 0;
    std::size_t sample = 0;  // of the voice, counted from its start
    double phase = 0.0;      // of the tone, in cycles (0 to 1)
    double hz = 0.0;
    double hzStep = 1.0;  // a sweep's pitch is multiplied by this each sample
    double decay = -1.0;  // exp(-5 fall) of the pluck envelope, once past the attack
    double decayStep = 1.0;
    Noise noise{1};
    LowPass filter;
    std::size_t peakAt = 0;  // the next sample the search for the loudest looks at
    float loudest = 0.0f;

    bool done() const { return voice == score.voices.size() && peakAt == out.size(); }
    /// Mixes at most `budget` samples of the current voice in; the samples done.
    std::size_t mix(std::size_t budget);
    void startVoice(const Voice& v);
    /// A short linear attack, then an exponential fall that reaches silence at the voice's end.
    double pluck(const Voice& v, double t);
};

namespace {
constexpr double kSamplesPerSecond = kSynthSampleRate;
constexpr double kSecondsPerSample = 1.0 / kSamplesPerSecond;

std::size_t firstSampleOf(const Voice& v) {
    return static_cast<std::size_t>(v.at * kRate);
}
std::size_t samplesOf(const Voice& v, std::size_t frames) {
    const std::size_t first = firstSampleOf(v);
    if (first >= frames) return 0;
    return std::min(static_cast<std::size_t>(std::ceil(v.length * kSamplesPerSecond)), frames - first);
}
}  // namespace

void SoundMaking::Work::startVoice(const Voice& v) {
    phase = 0.0;
    hz = v.startHz;
    hzStep = v.kind == Voice::Kind::Sweep && v.startHz > 0.0f
                 ? std::pow(static_cast<double>(v.endHz) / v.startHz, 1.0 / (v.length * kSamplesPerSecond))
                 : 1.0;
    decay = -1.0;
    decayStep = std::exp(-5.0 / ((static_cast<double>(v.length) - v.attack) * kSamplesPerSecond));
    noise = Noise(v.seed);
    filter = LowPass();
}

double SoundMaking::Work::pluck(const Voice& v, double t) {
    if (t < v.attack) return t / v.attack;
    const double fall = (t - v.attack) / (static_cast<double>(v.length) - v.attack);
    decay = decay < 0.0 ? std::exp(-5.0 * fall) : decay * decayStep;
    return decay * std::max(1.0 - fall, 0.0);
}

std::size_t SoundMaking::Work::mix(std::size_t budget) {
    const Voice& v = score.voices[voice];
    if (sample == 0) startVoice(v);
    const std::size_t first = firstSampleOf(v);
    const std::size_t count = samplesOf(v, out.size());
    const std::size_t end = sample + std::min(budget, count - std::min(sample, count));
    const std::size_t from = sample;
    const double perSecond = 1.0 / v.length;
    const double perAttack = 1.0 / v.attack;
    const double perRelease = 1.0 / v.release;
    for (; sample < end; ++sample) {
        const double t = static_cast<double>(sample) * kSecondsPerSample;
        float value = 0.0f;
        switch (v.kind) {
            case Voice::Kind::Sweep:
                phase += hz * kSecondsPerSample;
                if (phase >= 1.0) phase -= 1.0;  // a step is under a cycle: no tone reaches the sample rate
                hz *= hzStep;
                value = static_cast<float>(pluck(v, t)) * waveAt(v.wave, static_cast<float>(phase));
                break;
            case Voice::Kind::Noise:
                if (sample % kCutoffEvery == 0)
                    filter.setCutoff(v.startHz + (v.endHz - v.startHz) * static_cast<float>(t * perSecond));
                value = static_cast<float>(pluck(v, t)) * filter(noise.next());
                break;
            case Voice::Kind::Note: {
                phase += hz * kSecondsPerSample;
                if (phase >= 1.0) phase -= 1.0;  // a step is under a cycle: no tone reaches the sample rate
                const double swell = std::min({1.0, t * perAttack, (v.length - t) * perRelease});
                value = static_cast<float>(std::max(swell, 0.0)) * waveAt(v.wave, static_cast<float>(phase));
                break;
            }
        }
        out[first + sample] += v.gain * value;
    }
    const std::size_t made = sample - from;
    if (sample >= count) {
        ++voice;
        sample = 0;
    }
    return std::max<std::size_t>(made, 1);  // a voice of no samples still costs a step
}

SoundMaking::SoundMaking(std::string_view name) : work_(std::make_unique<Work>()) {
    for (const NamedRecipe& recipe : kRecipes)
        if (recipe.name == name) {
            work_->score = recipe.make();
            work_->out.assign(work_->score.frames, 0.0f);
            return;
        }
}

SoundMaking::~SoundMaking() = default;
SoundMaking::SoundMaking(SoundMaking&&) noexcept = default;
SoundMaking& SoundMaking::operator=(SoundMaking&&) noexcept = default;

bool SoundMaking::advance(std::size_t work) {
    Work& w = *work_;
    while (work > 0 && w.voice < w.score.voices.size()) work -= std::min(work, w.mix(work));
    const std::size_t end = w.peakAt + std::min(work, w.out.size() - w.peakAt);
    for (; w.peakAt < end; ++w.peakAt) w.loudest = std::max(w.loudest, std::abs(w.out[w.peakAt]));
    return w.done();
}

bool SoundMaking::done() const {
    return work_->done();
}

std::span<const float> SoundMaking::unscaled() const {
    return work_->out;
}

float SoundMaking::gain() const {
    return work_->loudest > 0.0f ? work_->score.peak / work_->loudest : 1.0f;
}

std::vector<float> SoundMaking::take() {
    advance(std::numeric_limits<std::size_t>::max());
    const float scale = gain();
    std::vector<float> samples = std::move(work_->out);
    for (float& s : samples) s *= scale;
    *work_ = Work();
    return samples;
}

std::vector<float> synthesize(std::string_view name) {
    return SoundMaking(name).take();
}

std::size_t synthesizedFrames(std::string_view name) {
    for (const NamedRecipe& recipe : kRecipes)
        if (recipe.name == name) return static_cast<std::size_t>(std::lround(recipe.seconds * kRate));
    return 0;
}

void addSynthesizedClips(platform::AudioMixer& mixer) {
    for (const NamedRecipe& recipe : kRecipes) {
        auto clip = std::make_shared<platform::SoundClip>();
        clip->name = std::string(recipe.name);
        clip->sampleRate = kSynthSampleRate;
        clip->channels = 1;
        clip->frames = synthesizedFrames(recipe.name);
        mixer.addClip(std::move(clip));
    }
}

}  // namespace app
