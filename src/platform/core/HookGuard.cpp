/*
 * Tracks the running component in one shared pointer; each guard object saves the value it
 * replaces and puts it back, so nested guards must end in reverse order.
 */
#include "platform/core/HookGuard.h"

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Log.h"

namespace platform {

namespace {
const Component* running = nullptr;
}  // namespace

const Component* runningComponent() {
    return running;
}

detail::RunningComponent::RunningComponent(const Component* component) : outer_(running) {
    running = component;
}

detail::RunningComponent::~RunningComponent() {
    running = outer_;
}

void reportHookError(const Component* component, const char* hookName, const char* what) {
    // Without a component the line starts at the hook's name.
    const std::string where = component ? component->describe() + ", " : std::string();
    Log::error(where + hookName + ": " + what);
}

}  // namespace platform
