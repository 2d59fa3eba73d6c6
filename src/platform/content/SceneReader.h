#pragma once
// Reading scene and template files into checked definition trees (SceneTree.h): objects, their
// components' values as written, template placements copied in with their overrides laid over.
// A template is read once per read of a scene, and checked (FieldWriter.h) as soon as it is read.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/content/SceneFile.h"
#include "platform/content/SceneTree.h"
#include "platform/core/Template.h"

namespace platform::content {

class TemplateTable;

/// A template read from a file; building it fills a fresh root object from the checked tree.
class FileTemplate final : public Template {
  public:
    /// How deep a template's objects nest (a lone root is 1) and how many there are.
    struct Size {
        int height = 1;
        long long objects = 1;
        long long components = 0;
    };

    FileTemplate(std::string fileName, ObjectDef root, int scopeCount, Size size,
                 std::weak_ptr<const TemplateTable> table)
        : Template(root.name),
          fileName_(std::move(fileName)),
          root_(std::move(root)),
          scopeCount_(scopeCount),
          size_(size),
          table_(std::move(table)) {}

    void build(SceneObject& root) const override;
    const std::string& fileName() const { return fileName_; }
    const ObjectDef& def() const { return root_; }
    /// How many placement scopes the tree holds (its own root is scope 0).
    int scopeCount() const { return scopeCount_; }
    int height() const { return size_.height; }
    long long objectCount() const { return size_.objects; }
    long long componentCount() const { return size_.components; }

  private:
    std::string fileName_;
    ObjectDef root_;
    int scopeCount_;
    Size size_;
    std::weak_ptr<const TemplateTable> table_;
};

/// Every template one read has loaded. It owns them; a TemplateRef handed out shares ownership
/// of the whole table, so templates may name each other (even themselves) without a cycle of owners.
class TemplateTable : public std::enable_shared_from_this<TemplateTable> {
  public:
    explicit TemplateTable(ContentFolder folder) : folder_(std::move(folder)) {}

    const ContentFolder& folder() const { return folder_; }

    /// The parsed template to copy into a placement; loads it on first use.
    const FileTemplate& forPlacement(const std::string& name, const Origin& at);
    /// Loads (and checks) the template a field names, on first use.
    void require(const std::string& name, const Origin& at) { load(name, at); }
    /// A reference to a loaded template, sharing ownership of this table.
    TemplateRef refTo(const std::string& name) const;

    /// A data file's record (DataRef fields), read once per read of a scene and shared by every
    /// field that names it.
    struct DataRecord {
        std::type_index type;
        std::shared_ptr<const void> record;
    };
    /// The record read from data file `name`, or nullptr when it has not been read yet.
    const DataRecord* findData(std::string_view name) const;
    void addData(const std::string& name, DataRecord record) { data_.emplace(name, std::move(record)); }

  private:
    const FileTemplate& load(const std::string& name, const Origin& at);

    ContentFolder folder_;
    std::map<std::string, std::unique_ptr<FileTemplate>, std::less<>> templates_;
    std::set<std::string, std::less<>> parsing_;
    std::map<std::string, DataRecord, std::less<>> data_;
};

/// Reads the "objects" list of a scene file (shown in messages as `shownName`) into its top-level
/// definitions, loading the templates they place into `table`. Throws ContentError, also when the scene
/// holds more than `objectBudget` objects once its templates are placed.
std::vector<ObjectDef> readSceneObjects(TemplateTable& table, const Json& objects,
                                        const std::string& shownName, long long objectBudget);

}  // namespace platform::content
