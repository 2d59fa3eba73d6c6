#pragma once
// Scenes, templates and the scene list as data files (JSON with comments) in the content folder:
//
//     content/scenes.json             layer names and the scenes in build order
//     content/scenes/<Name>.json      {"objects": [object, ...]}
//     content/templates/<a/b>.json    one object (the template's root)
//     content/data/<a/b>.json         one plain record's field values (a ship record)
//
// An object is {"name", "tag", "layer", "active", "position", "rotation", "scale",
// "components": [{"type": "Health", "<field>": value, ...}], "children": [object, ...]}, or a
// placement of a template: {"template": "ships/Falcon", ...object keys..., "overrides":
// {"Child/Path": {"ComponentType": {"<field>": value}, ...}}}. docs/scene-files.md is the guide.
//
// Reading happens in passes: a file is read into a tree of definitions, templates copied in with their
// overrides (SceneReader.h), and every value is checked against the component field tables
// (FieldWriter.h), all without touching the engine, so it can run on a worker thread; the checked
// tree then builds objects on the main thread (TreeBuilder.h), references resolved once every object
// of the build exists. The templates one read uses are kept by a TemplateLibrary. The scene list is
// SceneListFile.h; docs/scene-file-passes.md describes the passes.
// Any fault throws ContentError with one message: "<file>: <object path>: <Type.field>: <problem>".
#include <memory>
#include <string>
#include <string_view>

#include "platform/content/ContentFolder.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneList.h"

namespace platform {

/// Reads template `name` with every template it places or names, and checks them all.
/// Throws ContentError. The result keeps everything it needs alive; copy it with Scene::copyOf.
TemplateRef loadTemplate(const ContentFolder& folder, std::string_view name);

/// The physics step length of a scene file that does not give its own "physicsStep", in seconds.
constexpr float kDefaultPhysicsStep = 0.02f;

/// A scene read from root/scenes/<name>.json. prepare() reads and checks it and may run on any thread.
class FileSceneSource final : public SceneSource {
  public:
    FileSceneSource(ContentFolder folder, std::string sceneName);
    /// Throws ContentError when the file or a template it uses is missing or bad.
    std::shared_ptr<const SceneBlueprint> prepare() const override;

  private:
    ContentFolder folder_;
    std::string sceneName_;
};

}  // namespace platform
