// The icon command of src/app/IconCommand.cpp as a program of its own, which the browser build
// runs under node to draw the page's icons at the sizes browsers ask for.
#include <iostream>
#include <span>
#include <string>
#include <vector>

namespace app {
int runIconCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
}

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return app::runIconCommand(args, std::cout, std::cerr);
}
