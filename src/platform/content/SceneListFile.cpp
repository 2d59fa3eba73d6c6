/*
 * Reads the scene list file into layer names and scene names, then applies them to the layer table
 * and a SceneList. readSceneListFile() does the checking and changes nothing outside its result.
 * loadSceneList() names layers and adds scenes only once that has returned, so a fault in the file
 * throws before either is touched.
 */
#include "platform/content/SceneListFile.h"

#include <algorithm>

#include "platform/content/SceneTree.h"
#include "platform/core/Layers.h"

namespace platform {

using namespace content;

SceneListFile readSceneListFile(const ContentFolder& folder) {
    const std::string shownName = (folder.root / "scenes.json").string();
    Json file = readJsonFile(folder.root / "scenes.json", shownName);
    Origin top{std::make_shared<const std::string>(shownName), ""};
    if (!file.is_object()) fail(top, expected("{\"layers\": {...}, \"scenes\": [...]}", file));
    SceneListFile list;
    for (const auto& [key, value] : file.items()) {
        if (key == "layers") {
            if (!value.is_object()) fail(top, key, expected("an object of \"Name\": number", value));
            for (const auto& [name, number] : value.items()) {
                auto n = wholeNumber(number);
                if (!n || *n < 1 || *n >= kLayerCount)
                    fail(top, "layers." + name, expected("a layer number 1..31 (0 is \"Default\")", number));
                // Names are keys of one JSON object, so only numbers need a search for duplicates.
                // With "A": 8 and "B": 8, whichever comes second fails and the message names the
                // first.
                for (const auto& [taken, takenName] : list.layers)
                    if (taken == *n)
                        fail(top, "layers." + name,
                             "layer " + std::to_string(*n) + " is already " + inQuotes(takenName));
                list.layers.emplace_back(static_cast<int>(*n), name);
            }
        } else if (key == "scenes") {
            if (!value.is_array()) fail(top, key, expected("a list of scene names", value));
            for (const Json& name : value) {
                // The string test comes first because get_ref throws its own JSON error on other
                // types. The '/' test is separate because content names may hold one, as template
                // names do.
                if (!name.is_string() || !isContentName(name.get_ref<const std::string&>()) ||
                    name.get_ref<const std::string&>().find('/') != std::string::npos)
                    fail(top, key, expected("a scene name", name));
                if (std::find(list.scenes.begin(), list.scenes.end(), name.get<std::string>()) !=
                    list.scenes.end())
                    fail(top, key, "scene " + shown(name) + " is listed twice");
                list.scenes.push_back(name.get<std::string>());
            }
        } else {
            fail(top, "unknown key " + inQuotes(key));
        }
    }
    // The game finds a level's scene by its number: level N stands at build index N + 1.
    for (std::size_t i = 0; i < list.scenes.size(); ++i) {
        const std::string& name = list.scenes[i];
        if (name.size() <= 5 || name.compare(0, 5, "Level") != 0) continue;
        // Five letters plus at most nine digits make 14 characters, which keeps the number well
        // within what stoll can return. Names such as "LevelSelect" are not level scenes and may
        // stand anywhere.
        if (name.size() > 14 ||
            !std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // "Level3" gives 3 and must stand at index 4. Leading zeros do not count, so "Level03" is
        // held to the same index.
        const long long level = std::stoll(name.substr(5));
        if (static_cast<long long>(i) != level + 1)
            fail(top, "scenes",
                 inQuotes(name) + " stands at build index " + std::to_string(i) + "; level " +
                     std::to_string(level) + " must stand at " + std::to_string(level + 1));
    }
    return list;
}

void loadSceneList(const ContentFolder& folder, SceneList& list) {
    SceneListFile file = readSceneListFile(folder);
    for (const auto& [layer, name] : file.layers) Layers::setName(layer, name);
    // Scenes are added in file order, which keeps the build indexes the same as those checked
    // above, provided `list` was empty before.
    for (const std::string& scene : file.scenes)
        list.add(scene, std::make_shared<FileSceneSource>(folder, scene));
}

}  // namespace platform
