#include "platform/content/SceneFile.h"

#include <algorithm>

#include "platform/content/FieldWriter.h"
#include "platform/content/SceneReader.h"
#include "platform/core/ContentError.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace platform {

namespace content {

namespace {

/// Builds objects from a checked tree: fills each object from its definition, children included, then
/// writes the values and the references once every object of the build exists.
class TreeBuilder {
  public:
    TreeBuilder(const TemplateTable& table, const std::vector<ObjectDef>* sceneRoots)
        : walk_{Mode::Values, table, nullptr, sceneRoots} {}

    void fill(SceneObject& object, const ObjectDef& def) {
        object.name = def.name;
        object.tag = def.tag;
        object.setLayer(def.layer);
        object.setSwitchedOn(def.active);
        object.localPosition = def.position;
        object.setLocalRotation(def.rotation);
        object.localScale = def.scale;
        walk_.built.emplace_back(&def, &object);
        for (const ComponentDef& c : def.components) {
            Component& component = c.type->create(object);
            if (c.enabled) component.setEnabled(*c.enabled);
            components_.push_back(&component);
        }
        for (const ObjectDef& child : def.children) fill(object.createChild(child.name), child);
    }

    /// Sizes the build's lists once, for a tree of that many objects and components, that deep.
    void reserve(long long objects, long long components, int height) {
        walk_.built.reserve(static_cast<std::size_t>(objects));
        walk_.chain.reserve(static_cast<std::size_t>(height));
        components_.reserve(static_cast<std::size_t>(components));
    }

    void applyFields(std::span<const ObjectDef* const> roots) { writeFields(walk_, roots, components_); }

  private:
    Walk walk_;
    BuiltComponents components_;
};

class FileSceneBlueprint final : public SceneBlueprint {
  public:
    FileSceneBlueprint(std::shared_ptr<TemplateTable> table, std::vector<ObjectDef> roots, float physicsStep)
        : table_(std::move(table)), roots_(std::move(roots)), physicsStep_(physicsStep) {}

    void build(Scene& scene) const override {
        // Every scene sets the step it runs at, so one scene's choice never carries into the next.
        scene.engine().time().stepSeconds = physicsStep_;
        TreeBuilder builder(*table_, &roots_);
        std::vector<const ObjectDef*> tops;
        for (const ObjectDef& root : roots_) {
            builder.fill(scene.createObject(root.name), root);
            tops.push_back(&root);
        }
        builder.applyFields(tops);
    }

  private:
    std::shared_ptr<TemplateTable> table_;
    std::vector<ObjectDef> roots_;
    float physicsStep_;
};

bool isNamePart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ' ';
}

}  // namespace

void FileTemplate::build(SceneObject& root) const {
    auto table = table_.lock();
    if (!table) throw ContentError("template \"" + fileName_ + "\" was used after its content was released");
    TreeBuilder builder(*table, nullptr);
    builder.reserve(objectCount(), componentCount(), height());
    builder.fill(root, root_);
    const ObjectDef* top = &root_;
    builder.applyFields({&top, 1});
}

}  // namespace content

using namespace content;

std::filesystem::path ContentFolder::sceneFile(std::string_view name) const {
    return root / "scenes" / (std::string(name) + ".json");
}

std::filesystem::path ContentFolder::templateFile(std::string_view name) const {
    return root / "templates" / (std::string(name) + ".json");
}

std::filesystem::path ContentFolder::dataFile(std::string_view name) const {
    return root / "data" / (std::string(name) + ".json");
}

bool isContentName(std::string_view name) {
    if (name.empty()) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view part =
            name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (!std::all_of(part.begin(), part.end(), isNamePart)) return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

TemplateRef loadTemplate(const ContentFolder& folder, std::string_view name) {
    std::string shownName = folder.templateFile(name).string();
    if (!isContentName(name)) throw ContentError(inQuotes(name) + " is not a template name");
    auto table = std::make_shared<TemplateTable>(folder);
    const std::string key(name);
    table->require(key, Origin{std::make_shared<const std::string>(shownName), ""});
    return table->refTo(key);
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

    auto table = std::make_shared<TemplateTable>(folder_);
    std::vector<ObjectDef> roots;
    if (auto objects = file.find("objects"); objects != file.end())
        roots = readSceneObjects(*table, *objects, shownName, objectBudget);
    checkTree(*table, &roots, nullptr);
    return std::make_shared<FileSceneBlueprint>(std::move(table), std::move(roots), physicsStep);
}

}  // namespace platform
