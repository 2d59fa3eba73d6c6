#pragma once
// Text for the UI: a system font found through fontconfig, drawn by SDL2_ttf into textures that
// are cached by text, size and wrap width, so a label is rendered once and then only copied. A
// label whose text changes gets a new texture; textures unused for a while are dropped.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/draw/TextureCache.h"

namespace app {

struct TextLibrary;

/// The font file to draw text with: fontconfig's match for "DejaVu Sans", else DejaVu Sans at its
/// Debian path, else nothing.
std::optional<std::string> findFontFile();

/// `text` in white (ARGB8888), broken into lines no wider than `wrapWidth` pixels (above 0) where
/// SDL_ttf's own wrapping breaks them (after spaces and tabs, at line breaks, inside a word longer
/// than a line) and drawn as it draws them. It differs in cost only: each line is measured on the
/// next few dozen characters, where SDL_ttf measured all the rest of the text once for every line
/// (a label of 100,000 characters took 21 s). nullptr for text without width.
SDL_Surface* renderWrapped(TTF_Font* font, std::string_view text, int wrapWidth);

class TextCache {
  public:
    /// Frames a texture stays cached without being drawn.
    static constexpr std::uint64_t kKeepFrames = 300;

    /// Draws with the font in `fontFile` on `renderer`. TTF must be initialised.
    TextCache(SDL_Renderer* renderer, std::string fontFile);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// White text on transparent (tint it with colour and alpha mods); its pixels too when
    /// keepPixels() asked for them.
    using Entry = CachedTexture;

    /// The texture of `text` at `pixelSize` (wrapped at `wrapWidth` pixels when above 0), made on
    /// first use; nullptr for empty text or when the font cannot draw it.
    const Entry* get(std::string_view text, int pixelSize, int wrapWidth = 0);
    /// Keeps each label's pixels besides its texture from now on (for a canvas that draws them itself).
    void keepPixels(bool keep) { keepPixels_ = keep; }
    /// Ends a frame: drops textures not used for kKeepFrames frames.
    void endFrame() { entries_.endFrame(); }
    /// Drops every texture (the renderer lost them); labels are rendered again when next drawn.
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    /// Textures made since the cache was created (tests see that a steady label is made once).
    std::uint64_t texturesMade() const { return entries_.texturesMade(); }

  private:
    struct Key {
        std::string text;
        int size;
        int wrap;
        bool operator==(const Key&) const = default;
    };
    struct KeyView {
        std::string_view text;
        int size;
        int wrap;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const Key& k) const { return (*this)(KeyView{k.text, k.size, k.wrap}); }
        std::size_t operator()(const KeyView& k) const {
            return std::hash<std::string_view>()(k.text) ^
                   (static_cast<std::size_t>(k.size) * 0x9E3779B97F4A7C15ull) ^
                   (static_cast<std::size_t>(k.wrap) << 20);
        }
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(const Key& a, const Key& b) const { return a == b; }
        bool operator()(const KeyView& a, const Key& b) const {
            return a.text == b.text && a.size == b.size && a.wrap == b.wrap;
        }
        bool operator()(const Key& a, const KeyView& b) const { return (*this)(b, a); }
    };

    TTF_Font* font(int pixelSize);

    SDL_Renderer* renderer_;
    const TextLibrary* ttf_ = nullptr;
    std::string fontFile_;
    std::map<int, TTF_Font*> fonts_;
    TextureCache<Key, KeyHash, KeyEqual> entries_{kKeepFrames};
    bool keepPixels_ = false;
};

}  // namespace app
