#pragma once
// The build pass: objects and components from a checked definition tree, on the main thread.
// Each object is filled from its definition, children included, then the values are written
// (FieldWriter.h), references last, once every object of the build exists. A template read from a
// file builds its copies here too.
#include <memory>
#include <span>
#include <vector>

#include "platform/content/FieldWriter.h"
#include "platform/content/SceneReader.h"
#include "platform/content/TemplateSource.h"
#include "platform/core/Template.h"

namespace platform::content {

class TreeBuilder {
  public:
    /// `sceneRoots` is the scene's top level when a scene is built, else null.
    TreeBuilder(TemplateSource& templates, const std::vector<ObjectDef>* sceneRoots)
        : walk_{Mode::Values, templates, sceneRoots} {}

    /// Makes `object`'s components and children from `def`, top-down in file order.
    void fill(SceneObject& object, const ObjectDef& def);
    /// Sizes the build's lists once, for a tree of that many objects and components, that deep.
    void reserve(long long objects, long long components, int height);
    /// Writes the values of every tree filled, then their references.
    void applyFields(std::span<const ObjectDef* const> roots) { writeFields(walk_, roots, components_); }

  private:
    Walk walk_;
    BuiltComponents components_;
};

/// A template read from a file; building it fills a fresh root object from the checked tree. It
/// knows its source only weakly: the source owns it, and a TemplateRef to it owns the source.
class FileTemplate final : public Template {
  public:
    FileTemplate(const TemplateDef& def, std::weak_ptr<TemplateSource> source)
        : Template(def.root.name), def_(def), source_(std::move(source)) {}

    void build(SceneObject& root) const override;
    const TemplateDef& def() const { return def_; }

  private:
    const TemplateDef& def_;
    std::weak_ptr<TemplateSource> source_;
};

}  // namespace platform::content
