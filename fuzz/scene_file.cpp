// Fuzzes the scene reader through the real loader with the game's component types: the input is
// written as a scene file, a template file placed by a scene, or the scene list (chosen by its
// first byte), in a content folder that also holds the shipped templates. Whatever the reader
// accepts must then build without an error: the check and the build agree.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/GameComponents.h"
#include "platform/content/EngineComponents.h"
#include "platform/content/SceneListFile.h"
#include "platform/core/ContentError.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
    Folder() {
        platform::registerEngineComponents(types);
        game::registerGameComponents(types);
        char pattern[] = "/tmp/quorvane-fuzz-XXXXXX";
        root = ::mkdtemp(pattern);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        for (const char* kind :
             {"blocks", "drops", "effects", "enemies", "levels", "projectiles", "ships", "ui"})
            fs::create_directory_symlink(QUORVANE_SOURCE_DIR "/content/templates/" + std::string(kind),
                                         root / "templates" / kind);
        std::ofstream(root / "scenes" / "Places.json") << R"({"objects": [{"template": "Fuzzed"}]})";
        const platform::ContentFolder shipped{QUORVANE_SOURCE_DIR "/content", &types};
        for (const auto& [number, name] : platform::readSceneListFile(shipped).layers)
            platform::Layers::setName(number, name);
    }
    ~Folder() { fs::remove_all(root); }

    platform::ComponentTypes types;
    fs::path root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    if (size == 0) return 0;
    const platform::ContentFolder content{folder.root, &folder.types};
    const fs::path files[] = {content.sceneFile("Fuzzed"), content.templateFile("Fuzzed"),
                              folder.root / "scenes.json"};
    const fs::path& file = files[data[0] % 3];
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    platform::LogCapture quiet;
    if (data[0] % 3 == 2) {
        try {
            platform::readSceneListFile(content);
        } catch (const platform::ContentError&) {
        }
        return 0;
    }
    const std::string scene = data[0] % 3 == 0 ? "Fuzzed" : "Places";
    auto source = std::make_shared<platform::FileSceneSource>(content, scene);
    try {
        source->prepare();
    } catch (const platform::ContentError&) {
        return 0;  // refused with its message: fine
    }
    // Accepted: the game builds it, and a build never fails on checked content.
    static platform::Engine engine;
    if (!engine.scenes().indexOf(scene)) engine.scenes().add(scene, source);
    if (!engine.loadSceneNow(scene)) std::abort();
    return 0;
}
