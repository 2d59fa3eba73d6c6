/*
 * Reads a whole content folder and turns each failure into a message, so that one bad file does
 * not hide the next. The scene list comes first, because its layer names have to be set before the
 * scenes and templates are read. Then come the scenes, the listed ones in list order and after
 * them the files found only on disk, and last the templates.
 */
#include "platform/content/ContentCheck.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/ContentError.h"
#include "platform/core/Layers.h"

namespace platform {

namespace {

/// The names of the .json entries under `dir` that are not folders, relative to it and without the
/// extension, sorted. A pipe or a device among them is listed too, so that reading it tells what it is.
std::vector<std::string> contentNamesUnder(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) return names;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code kind;
        if (it->is_directory(kind) || it->path().extension() != ".json") continue;
        // With `dir` at templates, the file templates/ships/Falcon.json becomes "ships/Falcon",
        // with '/' on every platform.
        std::filesystem::path relative = it->path().lexically_relative(dir);
        relative.replace_extension();
        names.push_back(relative.generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Scenes that share a broken template can fail with the same text, which is then reported once.
void addOnce(std::vector<std::string>& errors, std::string message) {
    if (std::find(errors.begin(), errors.end(), message) == errors.end())
        errors.push_back(std::move(message));
}

template <class F>
void collect(std::vector<std::string>& errors, F&& load) {
    try {
        load();
    } catch (const ContentError& e) {
        addOnce(errors, e.what());
    } catch (const std::exception& e) {
        addOnce(errors, std::string("unexpected failure: ") + e.what());
    }
}

}  // namespace

ContentReport checkContent(const ContentFolder& folder) {
    ContentReport report;
    std::vector<std::string> scenes;
    collect(report.errors, [&] {
        SceneListFile list = readSceneListFile(folder);
        for (const auto& [layer, name] : list.layers) Layers::setName(layer, name);
        // If the list cannot be read, this line is not reached and `scenes` stays empty; the
        // folder scan below then supplies the scene names.
        scenes = list.scenes;
    });
    for (const std::string& file : contentNamesUnder(folder.root / "scenes"))
        if (std::find(scenes.begin(), scenes.end(), file) == scenes.end()) scenes.push_back(file);
    for (const std::string& scene : scenes) {
        ++report.scenes;
        collect(report.errors, [&] { FileSceneSource(folder, scene).prepare(); });
    }
    for (const std::string& name : contentNamesUnder(folder.root / "templates")) {
        ++report.templates;
        collect(report.errors, [&] { loadTemplate(folder, name); });
    }
    return report;
}

}  // namespace platform
