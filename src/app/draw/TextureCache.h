#pragma once
// Textures drawn once and then only copied, kept by what was drawn: the picture cache (shapes at a
// size and colour) and the text cache (a label at a size and wrap width) both keep theirs here. An
// entry not used for a number of frames is dropped, so what changes leaves only its last few
// versions behind.
#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <utility>

namespace app {

/// One drawn thing: a texture to copy, or for a canvas that draws itself, its pixels (colours
/// multiplied by their alpha), and its size in pixels. Both null: it could not be drawn.
struct CachedTexture {
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;
    int width = 0;
    int height = 0;
};

/// Owns its textures and surfaces; Hash and Equal may be transparent (looked up by a key view).
template <class Key, class Hash, class Equal = std::equal_to<Key>>
class TextureCache {
  public:
    explicit TextureCache(std::uint64_t keepFrames) : keepFrames_(keepFrames) {}
    ~TextureCache() { clear(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The entry kept under `key`, marked as used this frame; nullptr when there is none.
    template <class K>
    const CachedTexture* find(const K& key) {
        auto found = entries_.find(key);
        if (found == entries_.end()) return nullptr;
        found->second.lastUsed = frame_;
        return &found->second.drawn;
    }
    /// Keeps `drawn` under `key` (a failure too, so that it is not tried again every frame).
    const CachedTexture& add(Key key, CachedTexture drawn) {
        if (drawn.texture || drawn.pixels) ++made_;
        return entries_.insert_or_assign(std::move(key), Entry{drawn, frame_}).first->second.drawn;
    }
    /// Ends a frame: drops the entries not used for the cache's number of frames.
    void endFrame() {
        ++frame_;
        std::erase_if(entries_, [this](const auto& item) {
            if (frame_ - item.second.lastUsed <= keepFrames_) return false;
            release(item.second.drawn);
            return true;
        });
    }
    /// Drops every entry (the renderer lost what was drawn into them).
    void clear() {
        for (auto& [key, entry] : entries_) release(entry.drawn);
        entries_.clear();
    }
    std::size_t size() const { return entries_.size(); }
    /// Textures made since the cache was created (tests see that a steady picture is made once).
    std::uint64_t texturesMade() const { return made_; }

  private:
    struct Entry {
        CachedTexture drawn;
        std::uint64_t lastUsed = 0;
    };
    static void release(const CachedTexture& drawn) {
        if (drawn.texture) SDL_DestroyTexture(drawn.texture);
        SDL_FreeSurface(drawn.pixels);
    }

    std::unordered_map<Key, Entry, Hash, Equal> entries_;
    std::uint64_t keepFrames_;
    std::uint64_t frame_ = 0;
    std::uint64_t made_ = 0;
};

}  // namespace app
