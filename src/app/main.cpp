// The quorvane executable: the game in a window, a headless runner, and support commands.
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "save/SaveCommand.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Support commands, one line each: `quorvane COMMAND ...` hands the rest of the line over.
    const std::string command = args.empty() ? std::string() : args.front();
    const std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
    if (command == "save") return game::runSaveCommand(rest, std::cout, std::cerr);

    return app::runFromCommandLine(args);
}
