#pragma once
// The component types that scene files can name, each with the factory that adds one to an
// object. The engine registers its own (registerEngineComponents, in the content room, which knows
// every room); the game registers its own.
#include <memory>
#include <string>
#include <string_view>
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

    /// The process-wide table used by the scene loader.
    static ComponentTypes& global();

  private:
    std::vector<Entry> entries_;
};

}  // namespace platform
