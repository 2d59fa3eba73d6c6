#pragma once
// The check pass, and the writing of values for the build: the values of a definition tree
// (SceneTree.h) go into components through their field tables, once into detached components to
// check every value before anything is built, then into the built components (TreeBuilder.h), plain
// values first and references once every object exists. Templates and data records that values
// name come from a TemplateSource.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/content/SceneTree.h"
#include "platform/content/TemplateSource.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace platform::content {

/// What one walk over a tree does with the field values it meets.
enum class Mode {
    Check,   ///< read every value into detached components; check paths and component refs
    Values,  ///< write plain values and template refs into the built components
    Refs,    ///< write object and component refs, once every object of the build exists
};

/// One walk over a tree: its mode, and what it resolves paths and references against.
struct Walk {
    Mode mode;
    TemplateSource& templates;                           ///< the templates and data records that values name
    const std::vector<ObjectDef>* sceneRoots = nullptr;  ///< the top level, when a scene is walked
    std::vector<const ObjectDef*> chain;                 ///< the current object and its ancestors
    std::unordered_map<const ObjectDef*, std::vector<std::unique_ptr<Component>>> detached;
    /// Every definition of a build with its object, in build order (writeFields sorts it for lookups).
    std::vector<std::pair<const ObjectDef*, SceneObject*>> built;
    bool refsMet = false;  ///< a Values walk met a value for an object or component reference

    /// The object a value's path names, or nullptr (see findObjectDef for `twice`).
    const ObjectDef* resolve(int scope, std::string_view path, std::string* twice = nullptr) const;
    /// The object built for `def`; `built` must be sorted.
    SceneObject& objectBuiltFor(const ObjectDef* def) const;
};

/// The components of a build, object by object in build order (each object before its children),
/// each object's in its definition's order.
using BuiltComponents = std::vector<Component*>;

/// Reads every value of a tree into detached components, so that every fault shows before any
/// object is built: `sceneRoots` is a scene's top level, or null and `templateRoot` the one root
/// of a template. Loads the templates that fields name from `templates`. Throws ContentError.
void checkTree(TemplateSource& templates, const std::vector<ObjectDef>* sceneRoots,
               const ObjectDef* templateRoot);

/// Writes the values of the trees under `roots` into `components`, then their references;
/// `walk.built` holds every definition of the build with its object.
void writeFields(Walk& walk, std::span<const ObjectDef* const> roots, const BuiltComponents& components);

}  // namespace platform::content
