// The quorvane executable: the game in a window, a headless runner, and support commands.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/sound/SoundSynth.h"
#include "autoplay/Balance.h"
#include "autoplay/DemoScene.h"
#include "game/GameComponents.h"
#include "platform/content/ContentCheck.h"
#include "platform/content/EngineComponents.h"
#include "platform/core/AppInfo.h"
#include "platform/core/ComponentTypes.h"
#include "run/GameRun.h"
#include "save/SaveCommand.h"

namespace {
constexpr const char* kCheckContentUsage =
    "usage: quorvane check-content [DIR]\n"
    "Reads every scene and template of the content folder DIR (default \"content\") as the game would\n"
    "and prints each fault; exit status 1 when there is any.\n";

// `quorvane check-content [DIR]`: every content error of DIR (default "content"), exit 1 if any.
int checkContentCommand(const std::vector<std::string>& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kCheckContentUsage, stdout);
        return 0;
    }
    if (args.size() > 1 || (!args.empty() && args[0].starts_with("-"))) {
        std::fputs(kCheckContentUsage, stderr);
        return 2;
    }
    platform::registerEngineComponents(platform::ComponentTypes::global());
    game::registerGameComponents(platform::ComponentTypes::global());
    app::registerDemoComponents(platform::ComponentTypes::global());
    app::registerClipNames(platform::ComponentTypes::global());
    platform::ContentFolder folder;
    if (!args.empty()) folder.root = args[0];
    const platform::ContentReport report = platform::checkContent(folder);
    for (const std::string& error : report.errors) std::fprintf(stderr, "%s\n", error.c_str());
    std::printf("content check of %s: %d scenes, %d templates, %zu errors\n", folder.root.string().c_str(),
                report.scenes, report.templates, report.errors.size());
    return report.errors.empty() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Support commands, one line each: `quorvane COMMAND ...` hands the rest of the line over.
    const std::string command = args.empty() ? std::string() : args.front();
    const std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
    if (command == "save") {
        // The game's own folder unless --data-dir says otherwise, so that what is set is what plays.
        if (auto folder = app::defaultDataFolder()) platform::AppInfo::setPersistentDataPath(*folder);
        return game::runSaveCommand(rest, std::cout, std::cerr);
    }
    if (command == "check-content") return checkContentCommand(rest);
    if (command == "balance") {
        // The runs are this same program, started afresh for each.
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        return app::runBalanceCommand(rest, error ? std::string(argv[0]) : self.string(),
                                      app::findContentRoot().value_or("content"), std::cout, std::cerr);
    }

    return app::runFromCommandLine(args);
}
