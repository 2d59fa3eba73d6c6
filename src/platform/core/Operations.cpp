/*
 * Finds a component's operations by name and runs the actions bound to a control. A component
 * lists its operations to a visitor, and the same finder either notes the argument kind or also
 * makes the call, so checking and calling agree on what a name means. runControlActions() checks
 * an action at its turn, logs and skips one that cannot run, and otherwise switches the object or
 * calls the operation inside a guard, so a throwing operation does not stop those after it.
 */
#include "platform/core/Operations.h"

#include <array>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace platform {

namespace {

// Finds one operation by name and either reports its kind or calls it.
class OperationFinder final : public OperationVisitor {
  public:
    // Keeps a view of the name and a reference to the string, so both must outlive the finder.
    OperationFinder(std::string_view name, bool call, int intArgument, const std::string& stringArgument)
        : name_(name), call_(call), intArgument_(intArgument), stringArgument_(stringArgument) {}

    void visit(std::string_view name, const std::function<void()>& op) override {
        if (take(name, OperationArgument::None)) op();
    }
    void visit(std::string_view name, const std::function<void(int)>& op) override {
        if (take(name, OperationArgument::Int)) op(intArgument_);
    }
    void visit(std::string_view name, const std::function<void(const std::string&)>& op) override {
        if (take(name, OperationArgument::String)) op(stringArgument_);
    }

    std::optional<OperationArgument> found() const { return found_; }

  private:
    // The first operation of the name wins; true when it is to be called now.
    bool take(std::string_view name, OperationArgument kind) {
        // Recording the kind first also shuts out later operations of the same name, even with
        // another argument kind.
        if (found_ || name != name_) return false;
        found_ = kind;
        return call_;
    }

    std::string_view name_;
    bool call_;
    int intArgument_;
    const std::string& stringArgument_;
    std::optional<OperationArgument> found_;
};

Component* componentByTypeName(SceneObject& object, std::string_view typeName, std::string_view operation) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component& c = object.component(i);
        if (!c.alive()) continue;
        // With no type name, the first living component that has the operation is chosen. With
        // one, the first of that type is chosen whether it has the operation or not, so callers
        // still have to check.
        if (typeName.empty() ? findOperation(c, operation).has_value() : c.typeName() == typeName) return &c;
    }
    return nullptr;
}

std::string describe(const ControlAction& action) {
    return action.component.empty() ? action.operation : action.component + "." + action.operation;
}

}  // namespace

std::optional<OperationArgument> findOperation(Component& component, std::string_view name) {
    static const std::string kNoString;
    // Nothing is called here, so the 0 and the empty string are never used.
    OperationFinder finder(name, false, 0, kNoString);
    component.operations(finder);
    return finder.found();
}

bool callOperation(Component& component, std::string_view name, int intArgument,
                   const std::string& stringArgument) {
    OperationFinder finder(name, true, intArgument, stringArgument);
    component.operations(finder);
    // Tells whether the operation was found; an error it throws passes through to the caller.
    return finder.found().has_value();
}

std::span<const std::string_view> enumNames(ControlActionKind) {
    static constexpr std::array<std::string_view, 2> kNames{"call", "setSwitchedOn"};
    return kNames;
}

void ControlAction::fields(FieldVisitor& f) {
    f("kind", kind)("target", target)("component", component)("operation", operation);
    f("intArgument", intArgument, {-1000000, 1000000})("stringArgument", stringArgument)("active", active);
}

Component* resolveControlAction(const ControlAction& action) {
    SceneObject* object = action.target.get();
    if (!object || action.kind != ControlActionKind::CallOperation) return nullptr;
    Component* component = componentByTypeName(*object, action.component, action.operation);
    // Needed for a named component, which was matched by type alone.
    if (!component || !findOperation(*component, action.operation)) return nullptr;
    return component;
}

std::optional<std::string> checkControlAction(const ControlAction& action) {
    SceneObject* object = action.target.get();
    if (!object) return std::string("the binding names no object");
    // Switching needs only the target, so the component and operation names are not looked at.
    if (action.kind == ControlActionKind::SwitchObject) return std::nullopt;
    if (action.operation.empty()) return std::string("the binding names no operation");
    if (resolveControlAction(action)) return std::nullopt;
    // Resolving has failed by now; this tells a missing component from one that lacks the
    // operation.
    if (!action.component.empty() && !componentByTypeName(*object, action.component, action.operation))
        return "object '" + object->path() + "' has no component " + action.component;
    return "no component on '" + object->path() + "' has the operation " + describe(action);
}

void runControlActions(std::span<const ControlAction> actions, const Component& owner) {
    // By index: an operation may switch objects or start a scene load, never resize the list.
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const ControlAction& action = actions[i];
        // Checked here rather than for the whole list beforehand, because an earlier action may
        // have changed what this one needs.
        if (auto problem = checkControlAction(action)) {
            Log::error(std::string(owner.typeName()) + " on '" + owner.object().path() +
                       "': binding skipped, " + *problem);
            continue;
        }
        if (action.kind == ControlActionKind::SwitchObject) {
            action.target->setSwitchedOn(action.active);
            continue;
        }
        // Not null: the check above has just resolved the same action.
        Component* target = resolveControlAction(action);
        // Guarded under the target, so a thrown error is logged against the component that ran,
        // not the owner of the binding.
        guarded(target, action.operation.c_str(),
                [&] { callOperation(*target, action.operation, action.intArgument, action.stringArgument); });
    }
}

}  // namespace platform
