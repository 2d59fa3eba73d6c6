// Operations called by name from scene data, and the click and change bindings that call them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "UiTestHelpers.h"
#include "platform/content/EngineComponents.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Operations.h"
#include "platform/ui/UiControls.h"

namespace {

using namespace platform;
using testing_support::TestGame;
using ui_test::element;
using ui_test::tap;

// A component for the tests whose operations write what they were called with into calls, so a
// test can compare both the order and the arguments of the calls that got through.
struct Selector : Component {
    QUORVANE_COMPONENT(Selector)
    void operations(OperationVisitor& ops) override {
        // The lambda's parameter list decides which argument an operation is reported to take:
        // none here, an int for PlayLevel, a string for Load.
        ops("Back", [this] { calls.push_back("Back"); });
        ops("PlayLevel", [this](int i) { calls.push_back("PlayLevel " + std::to_string(i)); });
        ops("Load", [this](const std::string& name) { calls.push_back("Load " + name); });
        // Throws without touching calls, so a failed call leaves its trace in the log only.
        ops("Fail", []() { throw std::runtime_error("operation failed"); });
    }
    std::vector<std::string> calls;
};

// Leaves kind at its default, which stands for calling an operation. With an empty component the
// operation is looked up by its name alone, so "Back" is still found on an object that holds a
// Selector.
ControlAction call(SceneObject& target, std::string operation, std::string component = {}) {
    ControlAction a;
    a.target = target;
    a.operation = std::move(operation);
    a.component = std::move(component);
    return a;
}

ControlAction switchObject(SceneObject& target, bool on) {
    ControlAction a;
    a.kind = ControlActionKind::SwitchObject;
    a.target = target;
    a.active = on;
    return a;
}

TEST(Operations, AreFoundByNameAndCalledWithTheArgumentTheyTake) {
    TestGame game;
    Selector* selector = nullptr;
    game.build([&](Scene& s) { selector = &s.createObject("Selector").addComponent<Selector>(); });

    EXPECT_EQ(findOperation(*selector, "Back"), OperationArgument::None);
    EXPECT_EQ(findOperation(*selector, "PlayLevel"), OperationArgument::Int);
    EXPECT_EQ(findOperation(*selector, "Load"), OperationArgument::String);
    EXPECT_EQ(findOperation(*selector, "back"), std::nullopt) << "names are case-sensitive";

    // Both arguments are handed over each time and the operation takes the one it declares:
    // PlayLevel records the 3 and drops the string, Load records "Menu" and drops the 3, Back
    // drops both.
    EXPECT_TRUE(callOperation(*selector, "PlayLevel", 3, "ignored"));
    EXPECT_TRUE(callOperation(*selector, "Load", 3, "Menu"));
    EXPECT_TRUE(callOperation(*selector, "Back", 3, "ignored"));
    EXPECT_FALSE(callOperation(*selector, "Missing"));
    EXPECT_EQ(selector->calls, (std::vector<std::string>{"PlayLevel 3", "Load Menu", "Back"}));
}

TEST(Operations, AClickRunsItsBindingsInOrderThenTheListeners) {
    TestGame game;
    Selector* selector = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* o = nullptr;
    Button* b = nullptr;
    game.build([&](Scene& s) {
        SceneObject& host = s.createObject("Selector");
        selector = &host.addComponent<Selector>();
        panel = &s.createObject("PausePanel");
        // Starts switched off, so finding it on after the tap shows that the binding ran.
        panel->setSwitchedOn(false);
        o = &element(s, "Level3", {500, 500}, {200, 100});
        b = &o->addComponent<Button>();
        b->onClick.push_back(switchObject(*panel, true));
        ControlAction play = call(host, "PlayLevel", "Selector");
        // Must be set before push_back, which stores a copy of play.
        play.intArgument = 3;
        b->onClick.push_back(play);
    });
    bool panelWasOnFirst = false;
    // Samples the state at the moment the listener runs. After the tap both effects would be
    // visible whichever came first; only from in here can the test tell that the bindings ran
    // before the listener.
    b->addClickListener([&] { panelWasOnFirst = panel->isSwitchedOn() && selector->calls.size() == 1; });
    tap(game, *o);
    EXPECT_TRUE(panel->isSwitchedOn());
    EXPECT_EQ(selector->calls, (std::vector<std::string>{"PlayLevel 3"}));
    EXPECT_TRUE(panelWasOnFirst);
}

TEST(Operations, ABrokenBindingIsLoggedAndTheRestStillRun) {
    TestGame game;
    Selector* selector = nullptr;
    SceneObject* host = nullptr;
    SceneObject* gone = nullptr;
    Toggle* toggle = nullptr;
    game.build([&](Scene& s) {
        host = &s.createObject("Selector");
        selector = &host->addComponent<Selector>();
        gone = &s.createObject("Gone");
        toggle = &s.createObject("Music").addComponent<Toggle>();
    });
    // In turn: an operation that throws, an unknown operation, a target destroyed below, a
    // component the host lacks, and a sound binding. The sound one stands last so that its call
    // proves none of the others stopped the list.
    toggle->onChange = {call(*host, "Fail"), call(*host, "Nope"), call(*gone, "Back"),
                        call(*host, "Back", "Other"), call(*host, "Back")};
    // Destroyed only after the binding was built, so the binding holds a target that has gone by
    // the time the toggle changes.
    gone->destroy();
    toggle->setIsOn(false);
    EXPECT_EQ(selector->calls, (std::vector<std::string>{"Back"}));
    EXPECT_EQ(game.log.countContaining(LogLevel::Error, "operation failed"), 1);
    // The three are "Nope", the destroyed target and the component "Other". The throwing operation
    // was found and called, so it is counted by its own message instead.
    EXPECT_EQ(game.log.countContaining(LogLevel::Error, "binding skipped"), 3);
}

TEST(Operations, TheLoaderCheckNamesWhatIsWrong) {
    TestGame game;
    SceneObject* host = nullptr;
    game.build([&](Scene& s) {
        host = &s.createObject("Selector");
        host->addComponent<Selector>();
    });
    struct Case {
        ControlAction action;
        std::string fragment;  // empty: the binding is sound
    };
    // "Play" is only the beginning of PlayLevel and must not match it. The message gives the name
    // as the binding wrote it: Selector.Play with a component, plain Play without.
    const Case cases[] = {
        {call(*host, "PlayLevel"), ""},
        {call(*host, "PlayLevel", "Selector"), ""},
        {switchObject(*host, false), ""},
        {ControlAction{}, "names no object"},
        {call(*host, ""), "names no operation"},
        {call(*host, "PlayLevel", "Button"), "has no component Button"},
        {call(*host, "Play", "Selector"), "has the operation Selector.Play"},
        {call(*host, "Play"), "has the operation Play"},
    };
    for (const Case& c : cases) {
        auto problem = checkControlAction(c.action);
        if (c.fragment.empty()) {
            // The streamed text is evaluated only when the expectation fails, so an empty problem
            // is not dereferenced.
            EXPECT_FALSE(problem) << *problem;
        } else {
            // An ASSERT, because the next line dereferences problem; a failure here ends the test
            // and skips the remaining cases.
            ASSERT_TRUE(problem) << c.fragment;
            EXPECT_NE(problem->find(c.fragment), std::string::npos) << *problem;
        }
    }
}

TEST(Operations, AnActionBindingCallsItsOperationsWhenItsKeyGoesDown) {
    TestGame game;
    Selector* selector = nullptr;
    ActionBinding* pageKeys = nullptr;
    game.build([&](Scene& s) {
        SceneObject& host = s.createObject("Navigation");
        selector = &host.addComponent<Selector>();
        pageKeys = &host.addComponent<ActionBinding>();
        pageKeys->action = InputAction::PageLeft;
        pageKeys->onAction.push_back(call(host, "Back"));
    });
    Input& input = game.engine.input();
    // Down and up both arrive before the frame runs, and the short press must still call Back
    // exactly once.
    input.actionDown(InputAction::PageLeft);
    input.actionUp(InputAction::PageLeft);
    input.actionDown(InputAction::PageRight);  // answered by nobody
    game.frames(1);
    EXPECT_EQ(selector->calls, (std::vector<std::string>{"Back"}));

    // Switched off, the binding ignores the next press, so the count stays at the one call from
    // before.
    pageKeys->interactable = false;
    input.actionDown(InputAction::PageLeft);
    game.frames(1);
    EXPECT_EQ(selector->calls.size(), 1u);
}

TEST(Operations, EngineComponentTypesAreRegistered) {
    ComponentTypes types;
    registerEngineComponents(types);
    for (std::string_view name : {"UiCanvas", "UiRect", "PanelGroup", "Image", "Text", "Button", "Toggle",
                                  "ActionBinding", "Joystick", "AudioSource"})
        EXPECT_NE(types.find(name), nullptr) << name;
}

}  // namespace
