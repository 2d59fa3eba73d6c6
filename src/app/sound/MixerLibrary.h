#pragma once
// The SDL2_mixer functions the sound device calls. The mixer library is loaded when a sound device
// first opens, not at start: it maps some thirty decoder libraries (MOD, MIDI, MP3, FLAC, Opus) that
// the game never uses, and a start without sound, as every headless run is, needs none of them.
#include <SDL_mixer.h>

#include <string>

namespace app {

struct MixerLibrary {
    int (*openAudio)(int frequency, Uint16 format, int channels, int chunkSize);
    void (*closeAudio)();
    int (*allocateChannels)(int channels);
    Mix_Chunk* (*loadWav)(SDL_RWops* source, int freeSource);
    Mix_Chunk* (*quickLoadRaw)(Uint8* bytes, Uint32 length);
    void (*freeChunk)(Mix_Chunk* chunk);
    int (*playChannel)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    int (*haltChannel)(int channel);
    void (*pause)(int channel);
    void (*resume)(int channel);
    int (*volume)(int channel, int volume);
    int (*queryFormat)(int* frequency, Uint16* format, int* channels);
    void (*setPostMix)(void(SDLCALL* mix)(void* data, Uint8* stream, int length), void* data);
};

/// The mixer, loaded on the first call and kept for the rest of the run; nullptr, with the reason
/// in `error`, when it cannot be loaded (that call and every later one).
const MixerLibrary* loadMixerLibrary(std::string& error);

}  // namespace app
