#pragma once
// The templates and data records of one read of a scene or a template: each template file is read
// (SceneReader.h) and checked (FieldWriter.h) once, on first use, and handed out as a FileTemplate
// (TreeBuilder.h) that builds its copies. The check and the build see it only as a TemplateSource.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/content/SceneReader.h"
#include "platform/content/TemplateSource.h"
#include "platform/content/TreeBuilder.h"

namespace platform::content {

class TemplateLibrary final : public TemplateSource,
                              public PlacedTemplates,
                              public std::enable_shared_from_this<TemplateLibrary> {
  public:
    explicit TemplateLibrary(ContentFolder folder) : defs_(std::move(folder)) {}

    const ContentFolder& folder() const override { return defs_.folder(); }
    /// Reads and checks a placed template on first use, as one a field names.
    const TemplateDef& forPlacement(const std::string& name, const Origin& at) override;
    void require(const std::string& name, const Origin& at) override;
    TemplateRef refTo(const std::string& name) const override;
    std::shared_ptr<TemplateSource> separate() const override;
    const DataRecord* findData(std::string_view name) const override;
    void addData(const std::string& name, DataRecord record) override {
        data_.emplace(name, std::move(record));
    }

  private:
    TemplateDefs defs_;
    std::map<std::string, std::unique_ptr<FileTemplate>, std::less<>> built_;
    std::map<std::string, DataRecord, std::less<>> data_;
};

}  // namespace platform::content
