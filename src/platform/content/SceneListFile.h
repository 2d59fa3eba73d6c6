#pragma once
// The scene list file, root/scenes.json: layer names by number and the scenes in build order.
#include <string>
#include <utility>
#include <vector>

#include "platform/content/SceneFile.h"
#include "platform/core/SceneList.h"

namespace platform {

/// What root/scenes.json says: layer names by number and the scene names in build order.
struct SceneListFile {
    std::vector<std::pair<int, std::string>> layers;
    std::vector<std::string> scenes;
};

/// Reads and checks root/scenes.json (names valid and unique, level N at build index N + 1).
/// Throws ContentError.
SceneListFile readSceneListFile(const ContentFolder& folder);

/// Reads root/scenes.json, names the layers (Layers::setName) and appends a FileSceneSource for each
/// scene to `list`, in build order. Throws ContentError, leaving `list` and the layers untouched.
void loadSceneList(const ContentFolder& folder, SceneList& list);

}  // namespace platform
