// Drawing one frame of the heavy wave at 1920x1080: the first level with 250 enemies, 200 shots
// and 1000 blocks from the shipped templates, the HUD and the controls, and a panel (the
// dialogue's veil, bars and button) over it all. The wave either closes in on the ship from a
// 60-unit square (argument 30: about 45 enemies and 35 shots on the screen) or spreads over the
// whole 180-unit field as in the physics benchmark (argument 90: a handful on the screen). Once on
// the software renderer of the offscreen surface, once on a window's renderer (skipped without a
// display; run it under Xvfb). A frame counts until the renderer has drawn it: flushed offscreen;
// in the window either finished (one pixel read back) or presented, which under Xvfb adds the copy
// of the whole frame to the X server. Reports the heap allocations of each frame (expected: none).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/draw/Canvas.h"
#include "app/draw/Drawer.h"
#include "app/draw/TextCache.h"
#include "game/GameComponents.h"
#include "platform/content/EngineComponents.h"
#include "platform/content/SceneFile.h"
#include "platform/content/SceneListFile.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/view/FollowCamera.h"
#include "platform/view/View.h"
#include "support/TestGame.h"

using namespace platform;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

/// Places `count` copies of `name` at random within `reach` world units of `around`, but not within
/// `clear` of it on both axes (the ship's own space, or the screen), nor within `spacing` of anything
/// placed before: a wave flies in formation, it does not spawn inside rocks or other ships.
void scatter(Scene& scene, const ContentFolder& folder, const char* name, int count, Vec2 around, Vec2 reach,
             Vec2 clear, float spacing, std::vector<Vec2>& placed) {
    const TemplateRef source = loadTemplate(folder, name);
    for (int i = 0; i < count;) {
        const Vec2 offset(Random::range(-reach.x, reach.x), Random::range(-reach.y, reach.y));
        if (std::abs(offset.x) < clear.x && std::abs(offset.y) < clear.y) continue;
        const Vec2 at = around + offset;
        if (std::any_of(placed.begin(), placed.end(),
                        [&](Vec2 other) { return glm::distance(other, at) < spacing; }))
            continue;
        scene.copyOf(*source, Vec3(at, 0.0f), angleAxis(Random::range(0.0f, 360.0f), Vec3(0, 0, 1)));
        placed.push_back(at);
        ++i;
    }
}

/// The heavy wave, drawn onto `canvas` frame after frame.
class HeavyWave {
  public:
    /// `reach`: half the side of the square the wave flies in, in world units.
    bool open(bool window, float reach, std::string& error) {
        reach_ = reach;
        if (TTF_Init() != 0) {
            error = TTF_GetError();
            return false;
        }
        if (window) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                error = std::string("no display: ") + SDL_GetError();
                return false;
            }
            videoStarted_ = true;
            SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the time to draw, not to wait for the screen
            canvas_ = app::Canvas::openWindow("Drawing benchmark", kWidth, kHeight, error);
        } else {
            canvas_ = app::Canvas::openOffscreen(kWidth, kHeight, error);
        }
        if (!canvas_) return false;
        if (auto font = app::findFontFile())
            text_ = std::make_unique<app::TextCache>(canvas_->renderer(), *font);
        drawer_ = std::make_unique<app::Drawer>(*canvas_, text_.get());
        return build(error);
    }

    ~HeavyWave() {
        drawer_.reset();
        text_.reset();
        canvas_.reset();
        TTF_Quit();
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    /// One frame drawn to the end; in a window, shown too when `present`.
    void drawFrame(bool present) {
        drawer_->draw(game_.engine);
        finish(present);
    }

    /// Only the screen cleared and finished: what a frame costs the renderer before anything is drawn.
    void clearFrame() {
        canvas_->clear(app::Drawer::kBackground);
        finish(false);
    }

    std::string rendererName() const {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(canvas_->renderer(), &info);
        return info.name ? info.name : "";
    }

  private:
    void finish(bool present) {
        if (canvas_->window() && present) {
            canvas_->present();
        } else if (canvas_->window()) {
            Uint32 pixel = 0;  // reading back waits for the renderer to finish
            const SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(canvas_->renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        } else {
            SDL_RenderFlush(canvas_->renderer());
        }
    }

    bool build(std::string& error) {
        registerEngineComponents(ComponentTypes::global());
        game::registerGameComponents(ComponentTypes::global());
        ContentFolder folder;
        folder.root = std::filesystem::path(QUORVANE_SOURCE_DIR) / "content";
        loadSceneList(folder, game_.engine.scenes());
        game_.engine.input().setScreenSize(canvas_->width(), canvas_->height());
        if (!game_.engine.loadSceneNow("Level1")) {
            error = game_.engine.lastLoadError().value_or("Level1 did not load");
            return false;
        }
        game_.seconds(10.0);  // past the dialogue: the HUD and the controls are up
        Scene& scene = game_.scene();
        const FollowCamera* camera = platform::FollowCamera::main(scene);
        const Vec2 centre = camera ? camera->viewCenter() : Vec2(0.0f);
        // The wave flies round the ship; the blocks lie over the whole 180-unit field.
        std::vector<Vec2> placed;
        scatter(scene, folder, "blocks/Rock", 500, centre, {90, 90}, {4, 4}, 2.0f, placed);
        scatter(scene, folder, "blocks/Debris", 440, centre, {90, 90}, {4, 4}, 2.0f, placed);
        const Vec2 reach(reach_);
        scatter(scene, folder, "enemies/Drifter", 200, centre, reach, {3, 3}, 2.5f, placed);
        scatter(scene, folder, "enemies/Gunship", 50, centre, reach, {3, 3}, 2.5f, placed);
        scatter(scene, folder, "projectiles/Shot", 200, centre, reach, {1, 1}, 1.0f, placed);
        game_.frames(6);  // trails and smoke start
        if (SceneObject* overlay = scene.find("Level/Canvas/Dialogue/Overlay")) overlay->setSwitchedOn(true);
        drawer_->draw(game_.engine);  // text textures are made on the first frame
        // QUORVANE_BENCH_SCREENSHOT=FILE.png shows what the benchmark draws.
        if (const char* shot = std::getenv("QUORVANE_BENCH_SCREENSHOT");
            shot && !canvas_->saveScreenshot(shot, error))
            return false;
        if (canvas_->window()) canvas_->present();
        return true;
    }

    testing_support::TestGame game_;
    float reach_ = 30.0f;
    bool videoStarted_ = false;
    std::unique_ptr<app::Canvas> canvas_;
    std::unique_ptr<app::TextCache> text_;
    std::unique_ptr<app::Drawer> drawer_;
};

void drawHeavyWave(benchmark::State& state, bool window, bool present, bool empty = false) {
    HeavyWave wave;
    std::string error;
    if (!wave.open(window, static_cast<float>(state.range(0)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const long long before = testing_support::allocationCount();
    for (auto _ : state) {
        if (empty)
            wave.clearFrame();
        else
            wave.drawFrame(present);
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(double(testing_support::allocationCount() - before) / double(state.iterations()));
    state.SetLabel(wave.rendererName());
}

}  // namespace

static void BM_DrawHeavyWaveSoftware(benchmark::State& state) {
    drawHeavyWave(state, false, false);
}
BENCHMARK(BM_DrawHeavyWaveSoftware)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_DrawHeavyWaveWindow(benchmark::State& state) {
    drawHeavyWave(state, true, false);
}
BENCHMARK(BM_DrawHeavyWaveWindow)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_DrawAndPresentHeavyWaveWindow(benchmark::State& state) {
    drawHeavyWave(state, true, true);
}
BENCHMARK(BM_DrawAndPresentHeavyWaveWindow)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under the window's figures: a frame with nothing drawn in it.
static void BM_ClearWindow(benchmark::State& state) {
    drawHeavyWave(state, true, false, true);
}
BENCHMARK(BM_ClearWindow)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
