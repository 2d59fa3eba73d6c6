// The browser's start-up. The page calls a frame at each display refresh, between paints of its
// own, and goes on after main has returned: the shell and its options live as long as the page.
// The page copies the saves to the browser's database soon after each write (and every few
// seconds, and when it is hidden or closed), hides its loading bar once the first scene is shown,
// and its scripts (its browser test among them) ask where the objects of the running scene are.
#include <emscripten.h>

#include <string>

#include "app/App.h"
#include "app/Shell.h"
#include "save/SerializationManager.h"

namespace {
app::Shell* pageShell = nullptr;
}

/// For the page's scripts: the object at `path` of the running scene, see Shell::describe.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quorvaneDescribe(const char* path) {
    static std::string answer;
    answer = pageShell ? pageShell->describe(path) : std::string("null");
    return answer.c_str();
}

namespace app {

int runGame(const Options& options) {
    static const Options kept = options;
    game::SerializationManager::setAfterWrite(
        [] { EM_ASM(if (Module.onSaveWritten) Module.onSaveWritten();); });
    pageShell = new Shell(kept);
    pageShell->sleepsWhileSuspended = false;
    pageShell->onSceneShown = [](const std::string& name) {
        EM_ASM(
            {
                if (Module.onSceneShown) Module.onSceneShown(UTF8ToString($0));
            },
            name.c_str());
    };
    if (auto code = pageShell->start()) return *code;
    // The first frame at once rather than at the next display refresh: the page is waiting for it.
    if (!pageShell->step()) return pageShell->end();
    emscripten_set_main_loop_arg(
        [](void* shell) {
            auto* game = static_cast<Shell*>(shell);
            if (game->step()) return;
            emscripten_cancel_main_loop();
            game->end();
        },
        pageShell, 0, false);
    return 0;  // the page calls the frames from here on
}

}  // namespace app
