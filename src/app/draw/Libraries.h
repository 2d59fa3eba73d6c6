#pragma once
// The SDL2_ttf and SDL2_image functions the game calls. Both libraries are loaded when first
// needed, not at start, as the sound mixer is: SDL2_ttf comes with FreeType, HarfBuzz and GLib,
// SDL2_image with the JPEG, TIFF and WebP decoders and what they use; a start that draws no text
// and writes no picture, as nearly every headless run is, maps none of them.
#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

namespace app {

struct TextLibrary {
    int (*init)();
    void (*quit)();
    TTF_Font* (*openFont)(const char* file, int pointSize);
    void (*closeFont)(TTF_Font* font);
    SDL_Surface* (*renderBlended)(TTF_Font* font, const char* text, SDL_Color color);
    int (*measure)(TTF_Font* font, const char* text, int width, int* extent, int* count);
    int (*size)(TTF_Font* font, const char* text, int* width, int* height);
    int (*lineSkip)(const TTF_Font* font);
};

struct ImageLibrary {
    int (*savePng)(SDL_Surface* surface, const char* file);
    int (*savePngTo)(SDL_Surface* surface, SDL_RWops* stream, int freeStream);
    SDL_Surface* (*load)(const char* file);
};

/// SDL2_ttf, loaded on the first call and kept for the rest of the run (fonts and the surfaces it
/// draws live in it); nullptr, with the reason in `error`, when it cannot be loaded (that call and
/// every later one). Safe to call from any thread.
const TextLibrary* loadTextLibrary(std::string& error);

/// SDL2_image, the same way.
const ImageLibrary* loadImageLibrary(std::string& error);

/// `name` looked up in a library opened with SDL_LoadObject; `found` turns false when it is missing.
template <typename Function>
void findFunction(void* file, const char* name, Function*& function, bool& found) {
    function = reinterpret_cast<Function*>(SDL_LoadFunction(file, name));
    found = found && function != nullptr;
}

}  // namespace app
