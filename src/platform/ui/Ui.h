#pragma once
// The scene's UI: lays the UI out against a reference resolution and routes the frame's input to
// its controls. This header also says what the UI asks of its members (UiElement, UiControl,
// StickReader, DragEndHandler): the UI's components implement those and reach the UI through
// this header, while the UI itself knows none of them by their own types.
//
// Layout: the canvas is the screen seen in UI units. The safe area is the screen without the
// strips a phone keeps for its notch, corners and home bar (Input::safeArea; the whole screen
// where there are none). scale = min(safe width / reference width, safe height / reference
// height) screen pixels per UI unit, so the reference area always fits inside the safe area
// whatever its aspect ratio. The top elements of the UI are laid out in the safe area (the
// reference area widened or heightened to its shape), so anchored elements follow its edges; a
// rectangle that reaches the screen's edges (a backdrop) is drawn and hit out to them on each
// side where it meets the safe area's edge. The world is drawn on the whole screen.
//
// Routing, each frame, in the order the events came:
//   - a press goes to the top-most element under the pointer that takes input: later in
//     hierarchy order is on top (children above their parent, later siblings above earlier ones).
//     Controls, drag-end handlers, images that catch input and panel groups that block input take
//     it; a panel group that does not block input lets it through its whole subtree. The control
//     that gets it is the first one on that element or its ancestors; a control that is not
//     interactable ignores the press, which still stops there;
//   - every pointer is followed on its own, so the joystick and the fire button can be held at
//     once. Once a pointer has moved kDragThresholdPixels from where it was pressed it is
//     dragging: the pressed button is let go without a click if a DragEndHandler on the element or
//     above takes the drag, and that handler gets each move while it drags and the press and
//     release positions when it ends;
//   - a release over the pressed control clicks it;
//   - an action going down reaches the top-most control that answers to it and is interactable
//     and not covered (a press at its centre, on the screen, would reach it); its going up
//     releases that control;
//   - finally every joystick not held by a pointer reads the keys and gamepad stick.
//
// Held input carries over: a pointer or an action held while nothing could take it (the controls
// not interactable, covered, or not there yet) presses the control it would reach as soon as that
// control can take it, at the start of the next frame: fire held through the level's dialogue
// fires when the controls come up, a finger left on the joystick steers. For a pointer only a
// change of the UI under it counts: one moved onto a control does not press it, and one that
// began on a drag handler (a swipe strip) never does. Held input never carries into another scene.
//
// Focus, for players on keys or a gamepad: where no interactable joystick reads the keys and the
// stick, pushing them moves a focus between the buttons and toggles that a press could reach, to
// the nearest one in the pushed direction (left and right stay the page keys where something
// answers to those). "confirm" works the focused control as its own action would; with nothing
// focused it goes to a control that answers to "confirm", else it shows the focus on the control
// nearest the top left. The focus shows from a push or a confirm until the next pointer press;
// that holds across scenes, so a player on keys sees the focus on every new screen at once.
#include <array>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneSystem.h"

namespace platform {

class Scene;

/// An axis-aligned rectangle in UI units.
struct Rect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    float width() const { return size.x; }
    float height() const { return size.y; }
    /// Edges included.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

/// What the UI asks of an element: where it lies on the canvas. UiRect (UiRect.h) is the element;
/// an object is in the UI when it has one.
class UiElement : public Component {
  public:
    /// The rectangle on the canvas, in UI units, for the current screen size.
    virtual Rect rect() const = 0;
    /// Where it is drawn and hit, in UI units.
    virtual Rect drawnRect() const = 0;
};

/// The two positions of a drag that has ended, in screen pixels (origin top left, y down).
struct DragEnd {
    Vec2 pressPosition;
    Vec2 releasePosition;
    int pointerId = 0;
};

/// Implemented by a component that wants the end of drags begun on its object's area or inside
/// it (a swipe on a page strip). Its object needs a UiRect; such an object takes presses.
class DragEndHandler {
  public:
    virtual ~DragEndHandler() = default;
    virtual void onDragEnd(const DragEnd& drag) = 0;
    /// Each move of a pointer that is dragging, before its end: `drag.releasePosition` is where the
    /// pointer is now (a strip that follows the finger).
    virtual void onDragMoved(const DragEnd& /*drag*/) {}
};

/// Base of every control (UiControls.h, Joystick.h): the interactable flag, the action it answers
/// to, and what the UI calls on it as it routes presses and actions.
class UiControl : public Component {
  public:
    /// False: the control ignores presses, clicks and actions.
    bool interactable = true;
    /// The key or gamepad action that works this control as a press would; None: no action.
    InputAction action = InputAction::None;
    /// False: keys and the gamepad never move the focus onto this control (a full-screen tap
    /// target, reached by its action instead). Only buttons and toggles take the focus.
    bool focusable = true;

    /// Its own flag, every enclosing panel group, and its object active.
    bool isInteractable() const;

    /// A scene with controls routes input from its first frame: the control makes the UiSystem.
    /// Controls that override it call this one first.
    void onCreate() override;

  protected:
    friend class UiSystem;
    void controlFields(FieldVisitor& f);

    // Called by the UiSystem. Positions are on the canvas, in UI units. Only a pointer whose press
    // was taken (true) is followed with moves, a release or a cancel.
    virtual bool pointerPressed(int /*pointerId*/, Vec2 /*canvasPosition*/) { return false; }
    virtual void pointerMoved(int /*pointerId*/, Vec2 /*canvasPosition*/) {}
    /// `over`: the pointer came up over this control, which makes a click.
    virtual void pointerReleased(int /*pointerId*/, bool /*over*/) {}
    /// A drag began and a DragEndHandler above takes it: the press is let go without a click.
    virtual void pointerCancelled(int pointerId) { pointerReleased(pointerId, false); }
    /// True for controls that follow the pointer themselves (the joystick), which keep their press
    /// when a drag begins.
    virtual bool followsDrag() const { return false; }
    /// True for the controls that keys and the gamepad may focus (buttons and toggles).
    virtual bool takesFocus() const { return false; }
    virtual void actionPressed() {}
    virtual void actionReleased() {}
};

/// A control that the keys and the gamepad stick work while no pointer holds it (the joystick).
/// It announces itself to the UI while it is switched on (UiSystem::addStickReader).
class StickReader {
  public:
    /// True while the keys and the stick steer it, so that they move no focus.
    virtual bool readsStick() const = 0;
    /// Once per frame, after the pointers are routed: where the keys and the stick point.
    virtual void readSources(Vec2 sourceDirection) = 0;

  protected:
    ~StickReader() = default;
};

class UiSystem final : public SceneSystem {
  public:
    /// Screen pixels a pointer must move from its press point before it counts as dragging.
    static constexpr float kDragThresholdPixels = 10.0f;

    explicit UiSystem(Scene& scene);

    /// Each frame: routes the frame's input (see processInput).
    void frameBegins() override;

    /// The layout size the UI was designed for, in UI units; 1920 x 1080 unless a UiCanvas says.
    void setReferenceResolution(Vec2 size);
    Vec2 referenceResolution() const { return referenceResolution_; }
    /// Screen pixels per UI unit (see the rule above).
    float scale() const;
    /// The whole canvas in UI units: from (0, 0) to the screen's size divided by scale().
    Rect canvasRect() const;
    /// The safe area in UI units, inside canvasRect(): what the UI's top elements are laid out in.
    Rect safeRect() const;
    /// The screen's width in pixels.
    int screenWidth() const;

    /// Screen pixels (y down, origin top left) to canvas units (y up, origin bottom left).
    Vec2 screenToCanvas(Vec2 screenPixels) const;
    Vec2 canvasToScreen(Vec2 canvasUnits) const;
    /// Where `element` lies on the screen, in pixels: `min` is its top-left corner.
    Rect screenRect(const UiElement& element) const;
    /// Where `element` is drawn and hit, in pixels: its screenRect, widened to the screen's edges
    /// where it reaches them (UiRect::reachesScreenEdges).
    Rect drawnScreenRect(const UiElement& element) const;
    /// The centre of `object`'s UiRect in screen pixels (the point a test presses).
    Vec2 screenCenter(const SceneObject& object) const;

    /// Every active object with a UiRect, in drawing order (bottom first). `out` is cleared first.
    void drawOrder(std::vector<SceneObject*>& out) const;
    /// The top-most object that takes input at a canvas point, or nullptr.
    SceneObject* hitTest(Vec2 canvasPosition) const;

    /// True when `action` going down now would reach a control (the routing rule above). The front
    /// end asks it to send Escape as "pause" where something pauses and as "back" elsewhere.
    bool wouldTakeAction(InputAction action) const { return actionTarget(action) != nullptr; }

    /// Turns the input gathered since the last frame into UI events and clears it.
    void processInput(Input& input);

    /// The control that has the focus while the focus shows, else nullptr.
    UiControl* focusedControl() const;
    /// Gives `control` the focus and shows it (a screen that opens on a chosen control).
    void focus(UiControl& control);
    /// The control holding the focus while the focus shows, also while it is off the screen (on a
    /// page scrolling past), else nullptr.
    UiControl* focusHolder() const;

    // Joysticks announce themselves while they are switched on.
    void addStickReader(StickReader& reader);
    void removeStickReader(StickReader& reader);

  private:
    struct PointerState {
        int id = 0;
        Vec2 pressPosition{0.0f};   // screen pixels
        Vec2 position{0.0f};        // screen pixels, where it is now
        Handle<UiControl> control;  // the control that took the press, if any
        Handle<Component> dragHandler;
        bool dragging = false;
        /// No control took the press: it waits for one to come up under it.
        bool waiting = false;
        /// While waiting: a control that takes presses lay under it when the frame's input had been
        /// routed, so it is not pressed unless that changes.
        bool reachable = false;
    };

    void pointerDown(int id, Vec2 screenPosition);
    void pointerMove(int id, Vec2 screenPosition);
    void pointerUp(int id, Vec2 screenPosition);
    void actionDown(InputAction action);
    void actionUp(InputAction action);
    PointerState* findPointer(int id);
    /// Held input that found no control presses the one it reaches now (the rule above).
    void pressWaitingInput();
    /// Notes, for each waiting pointer, whether a control that takes presses lies under it.
    void noteWhatWaitingPointersReach();
    /// Whether a press at `screenPosition` would reach a control that takes it now.
    bool reachesLiveControl(Vec2 screenPosition) const;
    /// The control `action` going down works now; with `showFocus`, a confirm that finds none
    /// shows the focus instead (and says so in `focusShown`).
    UiControl* controlForAction(InputAction action, bool showFocus, bool* focusShown = nullptr);
    /// The control a press at `canvasPosition` would reach, or nullptr.
    UiControl* controlAt(Vec2 canvasPosition) const;
    UiControl* actionTarget(InputAction action) const;

    /// True while an interactable joystick reads the keys and the stick: they steer the ship,
    /// and no focus moves or shows.
    bool keysSteer() const;
    /// Buttons and toggles that are switched on, interactable, visible and not covered.
    void focusCandidates(std::vector<UiControl*>& out) const;
    /// Focusable, and a press at its centre would reach it (with `onScreen`, also on the screen).
    bool isFocusCandidate(const UiControl& control, bool onScreen = true) const;
    /// The candidate nearest the top left of the canvas, or nullptr.
    UiControl* defaultFocus() const;
    /// Moves the focus towards `direction` (a unit axis, y up) and shows it.
    void moveFocus(Vec2 direction);
    /// Moves the focus by the frame's new pushes of the keys and stick.
    void navigate(Input& input);

    Scene& scene_;
    Vec2 referenceResolution_{1920.0f, 1080.0f};
    std::vector<PointerState> pointers_;
    std::array<Handle<UiControl>, kInputActionCount> actionTargets_;
    /// Actions held since they went down in this scene that no control has taken yet.
    std::array<bool, kInputActionCount> waitingActions_{};
    std::vector<StickReader*> stickReaders_;
    Handle<UiControl> focused_;
    mutable std::vector<SceneObject*> scratch_;  // reused by hit tests
    mutable std::vector<UiControl*> candidates_;
    mutable std::vector<UiControl*> answering_;  // reused by actionTarget
    mutable std::vector<SceneObject*> walk_;
};

/// Sets the scene's reference resolution when it is created (one per scene, at the UI's root).
class UiCanvas : public Component {
  public:
    QUORVANE_COMPONENT(UiCanvas)

    Vec2 referenceResolution{1920.0f, 1080.0f};

    void fields(FieldVisitor& f) override;
    void onCreate() override;
};

}  // namespace platform
