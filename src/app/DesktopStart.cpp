// The desktop's start-up: the shell's frames in a loop of the program's own until the run ends.
#include "app/App.h"
#include "app/Shell.h"

namespace app {

int runGame(const Options& options) {
    Shell shell(options);
    if (auto code = shell.start()) return *code;
    while (shell.step()) {
    }
    return shell.end();
}

}  // namespace app
