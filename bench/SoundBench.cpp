// Making the game's sounds: each clip synthesised and converted for a phone's usual device (48 kHz,
// 16-bit stereo), whole, as the browser makes them a slice of a frame at a time. A slice's cost is
// what a frame gives up for them.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "app/sound/AudioDevice.h"
#include "app/sound/SoundSynth.h"

namespace {

constexpr std::string_view kClips[] = {"shoot", "explosion", "win", "menu music", "level music"};
const app::DeviceFormat kPhone{48000, AUDIO_S16SYS, 2};

void BM_MakeClip(benchmark::State& state) {
    const std::string_view name = kClips[state.range(0)];
    state.SetLabel(std::string(name));
    for (auto _ : state) {
        app::SoundMaking making(name);
        while (!making.advance(1 << 20)) continue;
        app::ChunkWriter writer(kPhone, making.unscaled(), app::kSynthSampleRate, 1, making.gain());
        writer.advance(writer.frames());
        benchmark::DoNotOptimize(writer.bytes().data());
    }
}
BENCHMARK(BM_MakeClip)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

/// One slice of the browser's making (2048 samples' worth) of the menu music.
void BM_MakeMusicSlice(benchmark::State& state) {
    app::SoundMaking making(app::kMenuMusic);
    for (auto _ : state) {
        if (making.advance(2048)) {
            state.PauseTiming();
            making = app::SoundMaking(app::kMenuMusic);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_MakeMusicSlice)->Unit(benchmark::kMicrosecond);

}  // namespace
