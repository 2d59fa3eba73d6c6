/*
 * Turns a scene's data file into a blueprint that can build the scene, and a template file into a
 * TemplateRef. All reading and checking happens in prepare(), before any scene object exists;
 * build() then only creates objects and fills them from the stored definitions. The blueprint
 * shares ownership of the template library its definitions were read with, and each build passes
 * that library to a new TreeBuilder.
 */
#include "platform/content/SceneFile.h"

#include "platform/content/FieldWriter.h"
#include "platform/content/SceneReader.h"
#include "platform/content/TemplateLibrary.h"
#include "platform/content/TreeBuilder.h"
#include "platform/core/ContentError.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace platform {

using namespace content;

namespace {

class FileSceneBlueprint final : public SceneBlueprint {
  public:
    FileSceneBlueprint(std::shared_ptr<TemplateLibrary> templates, std::vector<ObjectDef> roots,
                       float physicsStep)
        : templates_(std::move(templates)), roots_(std::move(roots)), physicsStep_(physicsStep) {}

    void build(Scene& scene) const override {
        // Every scene sets the step it runs at, so one scene's choice never carries into the next.
        scene.engine().time().stepSeconds = physicsStep_;
        // The builder and `tops` point into roots_, which stays put because build() is const and
        // the blueprint owns the list.
        TreeBuilder builder(*templates_, &roots_);
        std::vector<const ObjectDef*> tops;
        for (const ObjectDef& root : roots_) {
            builder.fill(scene.createObject(root.name), root);
            tops.push_back(&root);
        }
        // Runs once, after the loop has filled every root, because a reference in one root may
        // name an object under a later one.
        builder.applyFields(tops);
    }

  private:
    std::shared_ptr<TemplateLibrary> templates_;
    std::vector<ObjectDef> roots_;
    float physicsStep_;
};

}  // namespace

TemplateRef loadTemplate(const ContentFolder& folder, std::string_view name) {
    std::string shownName = folder.templateFile(name).string();
    if (!isContentName(name)) throw ContentError(inQuotes(name) + " is not a template name");
    auto templates = std::make_shared<TemplateLibrary>(folder);
    const std::string key(name);
    templates->require(key, Origin{std::make_shared<const std::string>(shownName), ""});
    return templates->refTo(key);
}

FileSceneSource::FileSceneSource(ContentFolder folder, std::string sceneName)
    : folder_(std::move(folder)), sceneName_(std::move(sceneName)) {}

std::shared_ptr<const SceneBlueprint> FileSceneSource::prepare() const {
    if (!isContentName(sceneName_)) throw ContentError(inQuotes(sceneName_) + " is not a scene name");
    const std::filesystem::path path = folder_.sceneFile(sceneName_);
    const std::string shownName = path.string();
    Json file = readJsonFile(path, shownName);
    Origin top{std::make_shared<const std::string>(shownName), ""};
    if (!file.is_object()) fail(top, expected("{\"objects\": [...]}", file));
    float physicsStep = kDefaultPhysicsStep;
    long long objectBudget = kDefaultObjectBudget;
    for (const auto& [key, value] : file.items()) {
        if (key == "physicsStep") {
            // The range is tested on the double. As a float, 0.1 widens to slightly more than 0.1,
            // so testing the narrowed value would refuse the upper limit itself.
            if (!value.is_number() || !(value.get<double>() > 0.0 && value.get<double>() <= 0.1))
                fail(top, key, expected("seconds, more than 0 and at most 0.1", value));
            physicsStep = value.get<float>();
        } else if (key == "objectBudget") {
            auto budget = wholeNumber(value);
            if (!budget || *budget < 1 || *budget > kMaxObjectBudget)
                fail(top, key, expected("a whole number 1.." + std::to_string(kMaxObjectBudget), value));
            objectBudget = *budget;
        } else if (key != "objects") {
            fail(top, "unknown key " + inQuotes(key));
        }
    }

    // Objects are read only after the key loop, so the file's own objectBudget applies wherever
    // that key stands. A file without "objects" gives an empty scene.
    auto templates = std::make_shared<TemplateLibrary>(folder_);
    std::vector<ObjectDef> roots;
    if (auto objects = file.find("objects"); objects != file.end())
        roots = readSceneObjects(*templates, *objects, shownName, objectBudget);
    // Must pass before the blueprint exists: a bad value throws here, so build() is not reached
    // with an unchecked tree.
    checkTree(*templates, &roots, nullptr);
    return std::make_shared<FileSceneBlueprint>(std::move(templates), std::move(roots), physicsStep);
}

}  // namespace platform
