#pragma once
// Looking up a component of an object by its type, for tests.
#include "platform/SceneObject.h"

namespace testing_support {

/// The first live component of `object` that is a T (a concrete class or an interface), or nullptr.
template <class T>
T* componentOn(const platform::SceneObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        platform::Component& component = object.component(i);
        if (component.alive())
            if (T* found = dynamic_cast<T*>(&component)) return found;
    }
    return nullptr;
}

}  // namespace testing_support
