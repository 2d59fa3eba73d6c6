// The quorvane executable: the game in a window, a headless runner, and support commands.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/AppInfo.h"
#include "platform/ComponentTypes.h"
#include "platform/ContentCheck.h"
#include "platform/Engine.h"
#include "level/GameComponents.h"
#include "save/SaveCommand.h"

namespace {
// `quorvane check-content [DIR]`: every content error of DIR (default "content"), exit 1 if any.
int checkContentCommand(int argc, char** argv) {
    platform::registerEngineComponents(platform::ComponentTypes::global());
    game::registerGameComponents(platform::ComponentTypes::global());
    platform::ContentFolder folder;
    if (argc > 2) folder.root = argv[2];
    const platform::ContentReport report = platform::checkContent(folder);
    for (const std::string& error : report.errors) std::fprintf(stderr, "%s\n", error.c_str());
    std::printf("content check of %s: %d scenes, %d templates, %zu errors\n", folder.root.string().c_str(),
                report.scenes, report.templates, report.errors.size());
    return report.errors.empty() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "save") == 0)
        return game::runSaveCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
    if (argc > 1 && std::strcmp(argv[1], "check-content") == 0) return checkContentCommand(argc, argv);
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
