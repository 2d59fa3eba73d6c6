#pragma once
// What the check and the build ask of the templates and data records that field values name,
// without knowing how those are read: one source serves one read of a scene or a template
// (TemplateLibrary.h reads, checks and keeps them). docs/scene-file-passes.md shows where it sits.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/content/ContentFolder.h"
#include "platform/content/SceneTree.h"
#include "platform/core/Fields.h"

namespace platform::content {

class TemplateSource {
  public:
    virtual ~TemplateSource() = default;

    virtual const ContentFolder& folder() const = 0;
    /// Reads and checks template `name` on first use. Throws ContentError (naming `at` when the file
    /// is missing).
    virtual void require(const std::string& name, const Origin& at) = 0;
    /// A template require() has loaded, sharing ownership of everything this source holds.
    virtual TemplateRef refTo(const std::string& name) const = 0;
    /// A new, empty source for the same folder: a data record keeps the templates it names in one of
    /// its own, so that the scene's source (which keeps the record) is never kept alive by it.
    virtual std::shared_ptr<TemplateSource> separate() const = 0;

    /// A data file's record (DataRef fields), read once per read and shared by every field that names it.
    struct DataRecord {
        std::type_index type;
        std::shared_ptr<const void> record;
    };
    /// The record read from data file `name`, or nullptr when it has not been read yet.
    virtual const DataRecord* findData(std::string_view name) const = 0;
    virtual void addData(const std::string& name, DataRecord record) = 0;
};

}  // namespace platform::content
