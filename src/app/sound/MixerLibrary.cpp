#include "app/sound/MixerLibrary.h"

#include <SDL.h>

namespace app {

namespace {

#ifdef QUORVANE_MIXER_FILE
/// Every function of `library`, found by name in the library file; false at the first one missing.
bool findAll(MixerLibrary& library, void* file) {
    bool found = true;
    auto find = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(SDL_LoadFunction(file, name));
        found = found && function;
    };
    find(library.openAudio, "Mix_OpenAudio");
    find(library.closeAudio, "Mix_CloseAudio");
    find(library.allocateChannels, "Mix_AllocateChannels");
    find(library.loadWav, "Mix_LoadWAV_RW");
    find(library.quickLoadRaw, "Mix_QuickLoad_RAW");
    find(library.freeChunk, "Mix_FreeChunk");
    find(library.playChannel, "Mix_PlayChannelTimed");
    find(library.haltChannel, "Mix_HaltChannel");
    find(library.pause, "Mix_Pause");
    find(library.resume, "Mix_Resume");
    find(library.volume, "Mix_Volume");
    find(library.queryFormat, "Mix_QuerySpec");
    find(library.setPostMix, "Mix_SetPostMix");
    return found;
}
#endif

struct Loaded {
    MixerLibrary library{};
    bool ok = false;
    std::string error;

    Loaded() {
#ifdef QUORVANE_MIXER_FILE
        // Kept loaded for the rest of the run: chunks and channels live in it until exit.
        void* file = SDL_LoadObject(QUORVANE_MIXER_FILE);
        if (!file) {
            error = std::string("cannot load the sound mixer: ") + SDL_GetError();
            return;
        }
        ok = findAll(library, file);
        if (!ok)
            error =
                std::string("the sound mixer " QUORVANE_MIXER_FILE " lacks a function: ") + SDL_GetError();
#else
        // Linked in (the browser's build, where there is nothing to load).
        library = {Mix_OpenAudio,     Mix_CloseAudio, Mix_AllocateChannels, Mix_LoadWAV_RW,
                   Mix_QuickLoad_RAW, Mix_FreeChunk,  Mix_PlayChannelTimed, Mix_HaltChannel,
                   Mix_Pause,         Mix_Resume,     Mix_Volume,           Mix_QuerySpec,
                   Mix_SetPostMix};
        ok = true;
#endif
    }
};

}  // namespace

const MixerLibrary* loadMixerLibrary(std::string& error) {
    static const Loaded loaded;
    if (!loaded.ok) error = loaded.error;
    return loaded.ok ? &loaded.library : nullptr;
}

}  // namespace app
