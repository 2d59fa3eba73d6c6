// Wrapping a long label: SDL_ttf's own wrapping measured the whole rest of the text for every line;
// the front end's measures each line on a window of the characters that follow.
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <string>

#include "app/draw/TextCache.h"

namespace {

/// A text of `characters` characters in words of five, at 40 pixels, wrapped at 1066.
class LongLabel {
  public:
    explicit LongLabel(std::size_t characters) {
        if (TTF_Init() == 0)
            if (auto file = app::findFontFile()) font_ = TTF_OpenFont(file->c_str(), 40);
        while (text_.size() < characters) text_ += "belt ";
        text_.resize(characters);
    }
    ~LongLabel() {
        if (font_) TTF_CloseFont(font_);
        TTF_Quit();
    }
    TTF_Font* font() const { return font_; }
    const std::string& text() const { return text_; }

  private:
    TTF_Font* font_ = nullptr;
    std::string text_;
};

void BM_WrapLongLabel(benchmark::State& state) {
    LongLabel label(static_cast<std::size_t>(state.range(0)));
    if (!label.font()) return state.SkipWithError("no font");
    for (auto _ : state) SDL_FreeSurface(app::renderWrapped(label.font(), label.text(), 1066));
}
BENCHMARK(BM_WrapLongLabel)->Arg(2000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WrapLongLabelWithSdlTtf(benchmark::State& state) {
    LongLabel label(static_cast<std::size_t>(state.range(0)));
    if (!label.font()) return state.SkipWithError("no font");
    for (auto _ : state)
        SDL_FreeSurface(
            TTF_RenderUTF8_Blended_Wrapped(label.font(), label.text().c_str(), {255, 255, 255, 255}, 1066));
}
BENCHMARK(BM_WrapLongLabelWithSdlTtf)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
