#include "platform/content/TemplateLibrary.h"

#include "platform/core/ContentError.h"

namespace platform::content {

void TemplateLibrary::require(const std::string& name, const Origin& at) {
    if (built_.contains(name)) return;
    const TemplateDef& def = defs_.read(name, at, *this);
    // Kept before it is checked, so that a template that names itself (a shot that splits into
    // shots) finds itself here instead of being read again.
    built_.emplace(name, std::make_unique<FileTemplate>(def, weak_from_this()));
    checkTree(*this, nullptr, &def.root);
}

const TemplateDef& TemplateLibrary::forPlacement(const std::string& name, const Origin& at) {
    require(name, at);
    return built_.find(name)->second->def();
}

TemplateRef TemplateLibrary::refTo(const std::string& name) const {
    auto it = built_.find(name);
    if (it == built_.end()) throw ContentError("template \"" + name + "\" was not loaded");
    return TemplateRef(shared_from_this(), it->second.get());
}

std::shared_ptr<TemplateSource> TemplateLibrary::separate() const {
    return std::make_shared<TemplateLibrary>(folder());
}

const TemplateSource::DataRecord* TemplateLibrary::findData(std::string_view name) const {
    auto it = data_.find(name);
    return it == data_.end() ? nullptr : &it->second;
}

}  // namespace platform::content
