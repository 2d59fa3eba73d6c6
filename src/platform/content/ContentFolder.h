#pragma once
// The content folder: where scene, template and data files lie, and the component types (with the
// names they know) that those files may use. Every pass of reading a scene starts from it.
#include <filesystem>
#include <string_view>

#include "platform/core/ComponentTypes.h"

namespace platform {

/// The content folder and the component types its files may name.
struct ContentFolder {
    std::filesystem::path root = "content";
    const ComponentTypes* types = &ComponentTypes::global();

    /// The file of scene `name`: root/scenes/<name>.json.
    std::filesystem::path sceneFile(std::string_view name) const;
    /// The file of template `name` ("ships/Falcon"): root/templates/ships/Falcon.json.
    std::filesystem::path templateFile(std::string_view name) const;
    /// The file of data record `name` ("ships/Falcon"): root/data/ships/Falcon.json.
    std::filesystem::path dataFile(std::string_view name) const;
};

/// True for a name made of '/'-separated parts of letters, digits, '_', '-' and ' ' (no "..",
/// no leading '/'), so that content cannot name a file outside its folder.
bool isContentName(std::string_view name);

}  // namespace platform
