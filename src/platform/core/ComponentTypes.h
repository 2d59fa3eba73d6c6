#pragma once
// The component types that scene files can name, each with the factory that adds one to an
// object, and the lists of names that their text fields and the objects' tags must come from (the
// shapes the front end draws, the sounds the game plays, the tags its code looks for). The engine
// registers its own (registerEngineComponents, in the content room, which knows every room); the
// game registers its own.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/SceneObject.h"

namespace platform {

class ComponentTypes {
  public:
    using Factory = Component& (*)(SceneObject&);
    /// Makes an instance on no object, only for reading its fields (the loader checks data with it).
    using DetachedFactory = std::unique_ptr<Component> (*)();
    struct Entry {
        std::string_view name;
        Factory create;
        DetachedFactory makeDetached;
    };

    /// Registers T under T::kTypeName (see QUORVANE_COMPONENT). Registering a name twice keeps the first.
    template <class T>
    void add() {
        if (find(T::kTypeName)) return;
        entries_.push_back({T::kTypeName, [](SceneObject& o) -> Component& { return o.addComponent<T>(); },
                            []() -> std::unique_ptr<Component> { return std::make_unique<T>(); }});
    }

    const Entry* find(std::string_view name) const;
    const std::vector<Entry>& all() const { return entries_; }

    /// The names a text value may hold, under what they are ("shape", "sound", "tag"...).
    struct NameList {
        std::string what;
        std::vector<std::string> names;
        bool contains(std::string_view name) const;
        /// The names joined with ", ", for messages.
        std::string joined() const;
    };
    /// Adds `names` to the list `what`, making it on first use.
    void addNames(std::string_view what, std::span<const std::string_view> names);
    /// The list `what`, or nullptr while no names have been added to it.
    const NameList* names(std::string_view what) const;
    /// Says that text field `field` of `Owner` (a component or a record type) holds a name of the
    /// list `what`. A list of texts counts as one field. A field whose list has no names is not checked.
    template <class Owner>
    void nameField(std::string_view field, std::string_view what) {
        for (const NameField& f : nameFields_)
            if (f.owner == typeid(Owner) && f.field == field) return;
        nameFields_.push_back({typeid(Owner), std::string(field), std::string(what)});
    }
    /// The list the text field `field` of type `owner` takes its names from, or nullptr.
    const NameList* namesOfField(std::type_index owner, std::string_view field) const;

    /// The process-wide table used by the scene loader.
    static ComponentTypes& global();

  private:
    struct NameField {
        std::type_index owner;
        std::string field;
        std::string what;
    };
    std::vector<Entry> entries_;
    std::vector<NameList> nameLists_;
    std::vector<NameField> nameFields_;
};

}  // namespace platform
