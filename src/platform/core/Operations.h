#pragma once
// Operations that scene data can call by name. A component lists them once, next to its fields:
//
//     void LevelSelector::operations(OperationVisitor& ops) {
//         ops("PlayLevel", [this](int i) { PlayLevel(i); })("Back", [this] { Back(); });
//     }
//
// An operation takes no argument, an int or a string. Control bindings (a button's click, a
// toggle's change) are lists of ControlAction records that call such operations or switch
// objects on and off, in the order listed; the scene loader fills them like any other field.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Fields.h"

namespace platform {

class Component;

/// What an operation takes as its argument.
enum class OperationArgument { None, Int, String };

/// Walks the operations a component lists (Component::operations).
class OperationVisitor {
  public:
    virtual ~OperationVisitor() = default;

    virtual void visit(std::string_view name, const std::function<void()>& op) = 0;
    virtual void visit(std::string_view name, const std::function<void(int)>& op) = 0;
    virtual void visit(std::string_view name, const std::function<void(const std::string&)>& op) = 0;

    /// Lists one operation; its argument kind follows from what `op` can be called with.
    template <class F>
    OperationVisitor& operator()(std::string_view name, F&& op) {
        if constexpr (std::is_invocable_v<F&>) {
            visit(name, std::function<void()>(std::forward<F>(op)));
        } else if constexpr (std::is_invocable_v<F&, const std::string&>) {
            visit(name, std::function<void(const std::string&)>(std::forward<F>(op)));
        } else {
            static_assert(std::is_invocable_v<F&, int>, "an operation takes nothing, an int or a string");
            visit(name, std::function<void(int)>(std::forward<F>(op)));
        }
        return *this;
    }
};

/// The argument kind of `component`'s operation `name`, or nothing when it lists none by that name.
std::optional<OperationArgument> findOperation(Component& component, std::string_view name);

/// Calls `component`'s operation `name`, passing whichever of the two arguments it takes. Returns
/// false, calling nothing, when the component lists no operation of that name.
bool callOperation(Component& component, std::string_view name, int intArgument = 0,
                   const std::string& stringArgument = {});

/// What one entry of a control binding does.
enum class ControlActionKind { CallOperation, SwitchObject };
std::span<const std::string_view> enumNames(ControlActionKind);

/// One entry of a control binding: call an operation of a component of `target`, or switch
/// `target` on or off. A plain record; the scene loader fills it through fields().
struct ControlAction {
    ControlActionKind kind = ControlActionKind::CallOperation;
    ObjectRef target;            ///< the object whose component is called, or the object switched
    std::string component;       ///< type name of the called component; empty: the first that has `operation`
    std::string operation;       ///< name of the operation called
    int intArgument = 0;         ///< passed to an operation that takes an int
    std::string stringArgument;  ///< passed to an operation that takes a string
    bool active = true;          ///< SwitchObject: switch `target` on (true) or off (false)

    void fields(FieldVisitor& f);
};

/// The component that `action` would call, or nullptr (no target, no such component or operation).
Component* resolveControlAction(const ControlAction& action);

/// A content check for the loader: a message saying what is wrong with `action`, or nothing.
std::optional<std::string> checkControlAction(const ControlAction& action);

/// Runs the entries of `actions` in order on behalf of `owner` (the button or toggle). An entry
/// that cannot run is logged as an error and skipped; an error thrown by an operation is logged
/// and the remaining entries still run.
void runControlActions(std::span<const ControlAction> actions, const Component& owner);

}  // namespace platform
