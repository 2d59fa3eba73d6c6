#pragma once
// Game code runs inside guards: an error thrown from a hook, a sequence step, a tween callback or
// a bound operation is logged with the component and object it came from, and the frame goes on.
#include <exception>

namespace platform {

class Component;

/// The component whose hook, sequence step or tween callback is running now; nullptr outside.
const Component* runningComponent();
/// Logs "Type on 'Object/Path', hook: what" at error level.
void reportHookError(const Component* component, const char* hookName, const char* what);

namespace detail {
/// Marks `component` as the running one for the guard's lifetime, restoring the outer one after.
class RunningComponent {
  public:
    explicit RunningComponent(const Component* component);
    ~RunningComponent();
    RunningComponent(const RunningComponent&) = delete;
    RunningComponent& operator=(const RunningComponent&) = delete;

  private:
    const Component* outer_;
};
}  // namespace detail

/// Calls `f`, logging instead of propagating an error thrown by game code.
template <class F>
void guarded(const Component* component, const char* hookName, F&& f) {
    detail::RunningComponent running(component);
    try {
        f();
    } catch (const std::exception& e) {
        reportHookError(component, hookName, e.what());
    } catch (...) {
        reportHookError(component, hookName, "unknown error");
    }
}

}  // namespace platform
