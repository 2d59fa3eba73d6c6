#pragma once
// The read pass: scene and template files into definition trees (SceneTree.h): objects, their
// components' values as written, template placements copied in with their overrides laid over.
// Nothing here checks a value against a field or touches the engine; the check pass (FieldWriter.h)
// comes next.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/content/ContentFolder.h"
#include "platform/content/SceneTree.h"

namespace platform::content {

/// A template file as read: its root's definition tree and its size.
struct TemplateDef {
    std::string fileName;
    ObjectDef root;
    /// How many placement scopes the tree holds (its own root is scope 0).
    int scopeCount = 1;
    /// How deep its objects nest (a lone root is 1), how many objects and components it holds.
    int height = 1;
    long long objects = 1;
    long long components = 0;
};

/// Where the reader gets the templates that a file places. It asks for each as it meets its
/// placement; whoever keeps the templates reads each once (TemplateDefs) and may check it then.
class PlacedTemplates {
  public:
    virtual ~PlacedTemplates() = default;
    virtual const ContentFolder& folder() const = 0;
    /// The template to copy into a placement written at `at`. Throws ContentError.
    virtual const TemplateDef& forPlacement(const std::string& name, const Origin& at) = 0;
};

/// Every template file one read has read, each read once. A template that places itself, directly
/// or through others, is refused while it is being read.
class TemplateDefs {
  public:
    explicit TemplateDefs(ContentFolder folder) : folder_(std::move(folder)) {}

    const ContentFolder& folder() const { return folder_; }

    /// Template `name`, read on first use (`at` is where it was named), the templates it places
    /// coming from `placed`. The definition stays where it is for the life of this object.
    const TemplateDef& read(const std::string& name, const Origin& at, PlacedTemplates& placed);

  private:
    ContentFolder folder_;
    std::map<std::string, std::unique_ptr<TemplateDef>, std::less<>> templates_;
    std::set<std::string, std::less<>> parsing_;
};

/// Reads the "objects" list of a scene file (shown in messages as `shownName`) into its top-level
/// definitions, the templates they place coming from `placed`. Throws ContentError, also when the
/// scene holds more than `objectBudget` objects once its templates are placed.
std::vector<ObjectDef> readSceneObjects(PlacedTemplates& placed, const Json& objects,
                                        const std::string& shownName, long long objectBudget);

}  // namespace platform::content
