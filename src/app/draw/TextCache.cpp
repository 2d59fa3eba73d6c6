#include "app/draw/TextCache.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"

// A build that ships its font (the browser's, where the page's files are all there is) names it
// in QUORVANE_FONT_FILE; the others ask fontconfig for the system's.
#ifndef QUORVANE_FONT_FILE
#include <fontconfig/fontconfig.h>
#endif

namespace app {

namespace {
constexpr const char* kDebianDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

#ifndef QUORVANE_FONT_FILE
std::optional<std::string> askFontconfig() {
    if (!FcInit()) return std::nullopt;
    std::optional<std::string> found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
    if (pattern) {
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                found = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcFini();  // the lookup happens once; fontconfig's caches are not needed afterwards
    return found;
}
#endif
}  // namespace

std::optional<std::string> findFontFile() {
    std::error_code ignored;
#ifdef QUORVANE_FONT_FILE
    if (std::filesystem::is_regular_file(QUORVANE_FONT_FILE, ignored)) return std::string(QUORVANE_FONT_FILE);
#else
    // fontconfig may answer with a font SDL2_ttf cannot read (a bitmap font): keep to TrueType.
    if (auto file = askFontconfig()) {
        const auto ext = std::filesystem::path(*file).extension().string();
        if ((ext == ".ttf" || ext == ".otf") && std::filesystem::is_regular_file(*file, ignored)) return file;
    }
#endif
    if (std::filesystem::is_regular_file(kDebianDejaVu, ignored)) return std::string(kDebianDejaVu);
    return std::nullopt;
}

TextCache::TextCache(SDL_Renderer* renderer, std::string fontFile)
    : renderer_(renderer), fontFile_(std::move(fontFile)) {}

TextCache::~TextCache() {
    clear();
    for (auto& [size, font] : fonts_)
        if (font) TTF_CloseFont(font);
}

TTF_Font* TextCache::font(int pixelSize) {
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    TTF_Font* opened = TTF_OpenFont(fontFile_.c_str(), pixelSize);
    if (!opened && fonts_.empty())
        platform::Log::warning(std::string("Cannot open the UI font: ") + TTF_GetError());
    fonts_.emplace(pixelSize, opened);  // a failure is remembered too: no retry every frame
    return opened;
}

const TextCache::Entry* TextCache::get(std::string_view text, int pixelSize, int wrapWidth) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, 512);
    wrapWidth = std::max(wrapWidth, 0);
    if (auto it = entries_.find(KeyView{text, pixelSize, wrapWidth}); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    Entry entry;
    entry.lastUsed = frame_;
    if (TTF_Font* f = font(pixelSize)) {
        const std::string copy(text);
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surface = wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, copy.c_str(), white,
                                                                              static_cast<Uint32>(wrapWidth))
                                             : TTF_RenderUTF8_Blended(f, copy.c_str(), white);
        if (surface) {
            entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            entry.width = surface->w;
            entry.height = surface->h;
            if (keepPixels_ && entry.texture && surface->format->format == SDL_PIXELFORMAT_ARGB8888)
                entry.pixels = surface;
            else
                SDL_FreeSurface(surface);
            if (entry.texture) {
                SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
                ++made_;
            }
        }
    }
    auto it = entries_.emplace(Key{std::string(text), pixelSize, wrapWidth}, entry).first;
    return it->second.texture ? &it->second : nullptr;
}

void TextCache::release(const Entry& entry) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    SDL_FreeSurface(entry.pixels);
}

void TextCache::clear() {
    for (auto& [key, entry] : entries_) release(entry);
    entries_.clear();
}

void TextCache::endFrame() {
    ++frame_;
    std::erase_if(entries_, [this](auto& item) {
        if (frame_ - item.second.lastUsed <= kKeepFrames) return false;
        release(item.second);
        return true;
    });
}

}  // namespace app
