#include "app/draw/TextCache.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/draw/Libraries.h"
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
/// The fontconfig functions the font lookup calls. Where the build names fontconfig's file
/// (QUORVANE_FONTCONFIG_FILE) it is loaded for the lookup, not with the program: a start that
/// draws no text never maps it.
struct Fontconfig {
    decltype(&FcInit) init;
    decltype(&FcNameParse) nameParse;
    decltype(&FcConfigSubstitute) configSubstitute;
    decltype(&FcDefaultSubstitute) defaultSubstitute;
    decltype(&FcFontMatch) fontMatch;
    decltype(&FcPatternGetString) patternGetString;
    decltype(&FcPatternDestroy) patternDestroy;
    decltype(&FcFini) fini;
};

std::optional<Fontconfig> loadFontconfig() {
#ifdef QUORVANE_FONTCONFIG_FILE
    void* file = SDL_LoadObject(QUORVANE_FONTCONFIG_FILE);  // kept: the strings it returns live in it
    if (!file) return std::nullopt;
    Fontconfig fc{};
    bool found = true;
    findFunction(file, "FcInit", fc.init, found);
    findFunction(file, "FcNameParse", fc.nameParse, found);
    findFunction(file, "FcConfigSubstitute", fc.configSubstitute, found);
    findFunction(file, "FcDefaultSubstitute", fc.defaultSubstitute, found);
    findFunction(file, "FcFontMatch", fc.fontMatch, found);
    findFunction(file, "FcPatternGetString", fc.patternGetString, found);
    findFunction(file, "FcPatternDestroy", fc.patternDestroy, found);
    findFunction(file, "FcFini", fc.fini, found);
    if (!found) return std::nullopt;
    return fc;
#else
    return Fontconfig{FcInit,      FcNameParse,        FcConfigSubstitute, FcDefaultSubstitute,
                      FcFontMatch, FcPatternGetString, FcPatternDestroy,   FcFini};
#endif
}

std::optional<std::string> askFontconfig() {
    const std::optional<Fontconfig> fc = loadFontconfig();
    if (!fc || !fc->init()) return std::nullopt;
    std::optional<std::string> found;
    FcPattern* pattern = fc->nameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
    if (pattern) {
        fc->configSubstitute(nullptr, pattern, FcMatchPattern);
        fc->defaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = fc->fontMatch(nullptr, pattern, &result)) {
            FcChar8* file = nullptr;
            if (fc->patternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                found = reinterpret_cast<const char*>(file);
            fc->patternDestroy(match);
        }
        fc->patternDestroy(pattern);
    }
    fc->fini();  // the lookup happens once; fontconfig's caches are not needed afterwards
    return found;
}
#endif
/// The code point at `text[at]` and the bytes it takes (a stray byte counts as one character).
char32_t decodeAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : extra == 1 ? lead & 0x1Fu : lead;
    length = 1;
    while (extra-- > 0 && at + length < text.size() && (byte(at + length) & 0xC0) == 0x80)
        c = (c << 6) | (byte(at + length++) & 0x3Fu);
    return c;
}

bool isByteOrderMark(char32_t c) {
    return c == 0xFEFF || c == 0xFFFE;
}

/// How many characters from `text[from]` fit in `width` pixels, as TTF_MeasureUTF8 would say for the
/// whole rest of the text. SDL_ttf shapes all of the text it is given before it measures, so it is
/// given a window of the next characters, twice as many each time, until it stops well inside one:
/// a glyph's advance depends only on its neighbour, and the rest of the text cannot change the answer.
int charactersThatFit(const TextLibrary& ttf, TTF_Font* font, const std::string& text, std::size_t from,
                      int width) {
    std::string window;
    for (std::size_t characters = 64;; characters *= 2) {
        std::size_t end = from;
        for (std::size_t n = 0; n < characters && end < text.size(); ++n) {
            std::size_t length = 0;
            decodeAt(text, end, length);
            end += length;
        }
        const bool all = end >= text.size();
        window.assign(text, from, end - from);
        int extent = 0, count = 0;
        if (ttf.measure(font, window.c_str(), width, &extent, &count) < 0) return -1;
        if (all || static_cast<std::size_t>(count) + 3 <= characters) return count;
    }
}

}  // namespace

SDL_Surface* renderWrapped(TTF_Font* font, std::string_view text, int wrapWidth) {
    // As SDL_ttf's wrapped rendering: the text ends at a NUL; a line ends after the last space or
    // tab that fits, at a line break (which is dropped), or after as many characters as fit (at
    // least one); lines stand one line skip apart in a surface the wrap width wide (the text's own
    // width when it is one line that was not cut).
    std::string unloaded;  // a text cache that could not load the library has said why
    const TextLibrary* ttf = loadTextLibrary(unloaded);
    if (!ttf) return nullptr;
    std::string buffer(text.substr(0, text.find('\0')));
    int width = 0, height = 0;
    if (ttf->size(font, buffer.c_str(), &width, &height) < 0 || width == 0 || wrapWidth <= 0) return nullptr;
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (at < buffer.size()) {
        starts.push_back(at);
        int fit = charactersThatFit(*ttf, font, buffer, at, wrapWidth);
        if (fit < 0) return nullptr;
        fit = std::max(fit, 1);
        int counted = 0;
        std::size_t afterDelimiter = std::string::npos;
        while (at < buffer.size()) {
            std::size_t length = 0;
            const char32_t c = decodeAt(buffer, at, length);
            at += length;
            if (isByteOrderMark(c)) continue;
            ++counted;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                afterDelimiter = at;
                if (c == '\n' || c == '\r') {
                    buffer[at - 1] = '\0';
                    break;
                }
            }
            if (counted == fit) break;
        }
        if (afterDelimiter != std::string::npos && at < buffer.size()) at = afterDelimiter;
    }
    const int lines = std::max<int>(1, static_cast<int>(starts.size()));
    const int lineSkip = ttf->lineSkip(font);
    const int surfaceWidth = lines <= 1 ? std::min(wrapWidth, width) : wrapWidth;
    const int surfaceHeight = std::max(height, lineSkip) + lineSkip * (lines - 1);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, surfaceWidth, surfaceHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr, 0x00FFFFFFu);  // white, wholly transparent, as SDL_ttf starts
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : buffer.size();
        const std::string line = buffer.substr(starts[i], end - starts[i]).c_str();  // up to a dropped break
        SDL_Surface* drawn = line.empty() ? nullptr : ttf->renderBlended(font, line.c_str(), white);
        if (!drawn) continue;
        // The line's ink over what the lines above left (a descender may reach into this line).
        const int top = static_cast<int>(i) * lineSkip;
        const int rows = std::min(drawn->h, surfaceHeight - top), columns = std::min(drawn->w, surfaceWidth);
        for (int y = 0; y < rows; ++y) {
            const auto* from =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(drawn->pixels) + y * drawn->pitch);
            auto* to =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + (top + y) * surface->pitch);
            for (int x = 0; x < columns; ++x)
                if (from[x] >> 24) to[x] = from[x];
        }
        SDL_FreeSurface(drawn);
    }
    return surface;
}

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
    : renderer_(renderer), fontFile_(std::move(fontFile)) {
    std::string error;
    ttf_ = loadTextLibrary(error);
    if (!ttf_) platform::Log::warning("Text is not drawn: " + error);
}

TextCache::~TextCache() {
    entries_.clear();  // before the fonts
    for (auto& [size, font] : fonts_)
        if (font) ttf_->closeFont(font);
}

TTF_Font* TextCache::font(int pixelSize) {
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    if (!ttf_) return nullptr;  // said once, when the cache was made
    TTF_Font* opened = ttf_->openFont(fontFile_.c_str(), pixelSize);
    if (!opened && fonts_.empty())
        platform::Log::warning(std::string("Cannot open the UI font: ") + TTF_GetError());
    fonts_.emplace(pixelSize, opened);  // a failure is remembered too: no retry every frame
    return opened;
}

const TextCache::Entry* TextCache::get(std::string_view text, int pixelSize, int wrapWidth) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, 512);
    wrapWidth = std::max(wrapWidth, 0);
    if (const Entry* found = entries_.find(KeyView{text, pixelSize, wrapWidth}))
        return found->texture ? found : nullptr;
    Entry entry;
    if (TTF_Font* f = font(pixelSize)) {
        const std::string copy(text);
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surface =
            wrapWidth > 0 ? renderWrapped(f, copy, wrapWidth) : ttf_->renderBlended(f, copy.c_str(), white);
        if (surface) {
            entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            entry.width = surface->w;
            entry.height = surface->h;
            if (keepPixels_ && entry.texture && surface->format->format == SDL_PIXELFORMAT_ARGB8888)
                entry.pixels = surface;
            else
                SDL_FreeSurface(surface);
            if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        }
    }
    if (!entry.texture) {  // kept as a failure, but nothing to count or free
        if (entry.pixels) SDL_FreeSurface(entry.pixels);
        entry = {};
    }
    const Entry& kept = entries_.add(Key{std::string(text), pixelSize, wrapWidth}, entry);
    return kept.texture ? &kept : nullptr;
}

}  // namespace app
