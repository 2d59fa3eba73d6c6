/*
 * Fills tables of function pointers for the text and image libraries, either from a library file
 * opened at run time or from functions linked into the program, as the build's macros decide. The
 * two load functions at the end each hold one static Loaded object: building it does all the work,
 * and every call then reads its stored result.
 */
#include "app/draw/Libraries.h"

#ifndef QUORVANE_IMAGE_FILE
#include <SDL_image.h>
#endif

namespace app {

namespace {

/// A library and its table of functions, loaded once by the file name its build gives (`file`,
/// null where the build links it in and `linked` fills the table).
template <typename Table>
struct Loaded {
    Table table{};
    bool ok = false;
    std::string error;

    // A failure leaves `ok` false and the reason in `error`. The object is built once, so a failed
    // load is not tried again.
    Loaded(const char* file, const char* what, bool (*findAll)(Table&, void*), Table (*linked)()) {
        if (!file) {
            table = linked();
            ok = true;
            return;
        }
        // Kept loaded for the rest of the run: what it made lives in it until exit.
        void* library = SDL_LoadObject(file);
        if (!library) {
            error = std::string("cannot load ") + what + ": " + SDL_GetError();
            return;
        }
        ok = findAll(table, library);
        if (!ok) error = std::string(what) + " (" + file + ") lacks a function: " + SDL_GetError();
    }

    // `reason` is written only on failure; on success the caller's string keeps what it held. A
    // table filled only in part is not handed out.
    const Table* get(std::string& reason) const {
        if (!ok) reason = error;
        return ok ? &table : nullptr;
    }
};

bool findText(TextLibrary& ttf, void* file) {
    bool found = true;
    findFunction(file, "TTF_Init", ttf.init, found);
    findFunction(file, "TTF_Quit", ttf.quit, found);
    findFunction(file, "TTF_OpenFont", ttf.openFont, found);
    findFunction(file, "TTF_CloseFont", ttf.closeFont, found);
    findFunction(file, "TTF_RenderUTF8_Blended", ttf.renderBlended, found);
    findFunction(file, "TTF_MeasureUTF8", ttf.measure, found);
    findFunction(file, "TTF_SizeUTF8", ttf.size, found);
    findFunction(file, "TTF_FontLineSkip", ttf.lineSkip, found);
    return found;
}

TextLibrary linkedText() {
#ifdef QUORVANE_TTF_FILE
    return {};
#else
    // The table is filled by position, so this order must match the fields of TextLibrary.
    return {TTF_Init,        TTF_Quit,     TTF_OpenFont,    TTF_CloseFont, TTF_RenderUTF8_Blended,
            TTF_MeasureUTF8, TTF_SizeUTF8, TTF_FontLineSkip};
#endif
}

bool findImage(ImageLibrary& image, void* file) {
    bool found = true;
    findFunction(file, "IMG_SavePNG", image.savePng, found);
    findFunction(file, "IMG_SavePNG_RW", image.savePngTo, found);
    findFunction(file, "IMG_Load", image.load, found);
    return found;
}

ImageLibrary linkedImage() {
#ifdef QUORVANE_IMAGE_FILE
    // Loaded calls this only when the file name is null, which it is not in this build; the IMG_
    // names are not declared here either.
    return {};
#else
    return {IMG_SavePNG, IMG_SavePNG_RW, IMG_Load};
#endif
}

#ifdef QUORVANE_TTF_FILE
constexpr const char* kTextFile = QUORVANE_TTF_FILE;
#else
constexpr const char* kTextFile = nullptr;
#endif
#ifdef QUORVANE_IMAGE_FILE
constexpr const char* kImageFile = QUORVANE_IMAGE_FILE;
#else
constexpr const char* kImageFile = nullptr;
#endif

}  // namespace

const TextLibrary* loadTextLibrary(std::string& error) {
    // A local static is built once even when several threads arrive together: the others wait
    // until it is ready.
    static const Loaded<TextLibrary> loaded(kTextFile, "the text library", findText, linkedText);
    return loaded.get(error);
}

const ImageLibrary* loadImageLibrary(std::string& error) {
    static const Loaded<ImageLibrary> loaded(kImageFile, "the image library", findImage, linkedImage);
    return loaded.get(error);
}

}  // namespace app
