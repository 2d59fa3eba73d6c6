// The quorvane executable: the game in a window, a headless runner, and support commands.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/AppInfo.h"
#include "platform/Engine.h"
#include "save/SaveCommand.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "save") == 0)
        return game::runSaveCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
    int frames = 60;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("quorvane %s\nusage: quorvane [--headless] [--frames N]\n",
                        std::string(platform::AppInfo::version()).c_str());
            return 0;
        }
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[++i]);
    }
    platform::Engine engine;
    for (int i = 0; i < frames; ++i) engine.frame(1.0 / 60.0);
    return 0;
}
