/*
 * Builds live objects from definition trees in two steps: fill creates an object, its components
 * and its children, noting each as it goes, and applyFields then writes the field values.
 * FileTemplate::build runs both for one copy of a template, and needs the source that the template
 * came from to be still alive.
 */
#include "platform/content/TreeBuilder.h"

#include "platform/core/ContentError.h"
#include "platform/core/SceneObject.h"

namespace platform::content {

void TreeBuilder::fill(SceneObject& object, const ObjectDef& def) {
    object.name = def.name;
    object.tag = def.tag;
    object.setLayer(def.layer);
    object.setSwitchedOn(def.active);
    object.localPosition = def.position;
    object.setLocalRotation(def.rotation);
    object.localScale = def.scale;
    // Objects are noted parent first and components in the order of their definitions, so both
    // lists follow the definition tree. The noted pointers require `def` to stay in place until
    // the fields are applied.
    walk_.built.emplace_back(&def, &object);
    for (const ComponentDef& c : def.components) {
        Component& component = c.type->create(object);
        if (c.enabled) component.setEnabled(*c.enabled);
        components_.push_back(&component);
    }
    for (const ObjectDef& child : def.children) fill(object.createChild(child.name), child);
}

void TreeBuilder::reserve(long long objects, long long components, int height) {
    walk_.built.reserve(static_cast<std::size_t>(objects));
    walk_.chain.reserve(static_cast<std::size_t>(height));
    components_.reserve(static_cast<std::size_t>(components));
}

void FileTemplate::build(SceneObject& root) const {
    // The lock keeps the source, and the templates it holds, alive until this copy is finished.
    std::shared_ptr<TemplateSource> source = source_.lock();
    if (!source)
        throw ContentError("template \"" + def_.fileName + "\" was used after its content was released");
    TreeBuilder builder(*source, nullptr);
    builder.reserve(def_.objects, def_.components, def_.height);
    builder.fill(root, def_.root);
    const ObjectDef* top = &def_.root;
    builder.applyFields({&top, 1});
}

}  // namespace platform::content
