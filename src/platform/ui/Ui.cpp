/*
 * Routes each frame's input to the controls of a scene and converts between screen pixels and
 * canvas units. processInput() first retries presses that are still waiting, then handles
 * pointers, actions and focus moves, and last feeds the stick readers. What a press reaches comes
 * from hitTest(), which walks the drawing order backwards; actions and focus use the same test to
 * skip covered controls. Held pointers, action targets and the focus last from frame to frame,
 * while the scratch lists are refilled by each walk, so a walk must not run while its own list is
 * being read.
 */
#include "platform/ui/Ui.h"

#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/PanelGroup.h"

namespace platform {

namespace {

// Parents come before their children and earlier siblings before later ones, so the list runs from
// back to front. Returning early drops the whole subtree, not just this object.
void collectElements(SceneObject& object, std::vector<SceneObject*>& out) {
    if (!object.mayHoldUi() || !object.alive() || !object.isActiveInScene()) return;
    if (object.findComponent<UiElement>()) out.push_back(&object);
    for (std::size_t i = 0; i < object.childCount(); ++i) collectElements(object.child(i), out);
}

bool isOn(const Component* c) {
    return c && c->alive() && c->enabled();
}

// Whether a press on `object` stops there (before the rectangle and group tests).
bool takesPresses(const SceneObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const Component& c = object.component(i);
        if (!isOn(&c)) continue;
        if (dynamic_cast<const UiControl*>(&c) || dynamic_cast<const DragEndHandler*>(&c)) return true;
        if (const auto* image = dynamic_cast<const Image*>(&c); image && image->catchesInput) return true;
        if (const auto* group = dynamic_cast<const PanelGroup*>(&c); group && group->blocksInput) return true;
    }
    return false;
}

// The first switched-on component of type T on `object` or its ancestors.
template <class T>
T* findUp(SceneObject* object) {
    // The nearest match wins, so a press on an image inside a control reaches that control. A null
    // object gives null, which lets callers pass a missed hit test straight in.
    for (SceneObject* o = object; o; o = o->parent())
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            Component& c = o->component(i);
            if (!isOn(&c)) continue;
            if (T* found = dynamic_cast<T*>(&c)) return found;
        }
    return nullptr;
}

}  // namespace

UiSystem::UiSystem(Scene& scene) : scene_(scene) {
    // Room for a screen's elements and controls, so that the walks of input allocate nothing.
    scratch_.reserve(256);
    candidates_.reserve(64);
    walk_.reserve(4096);  // the walk holds every root at once: a level's blocks and ships
    answering_.reserve(64);
}

// ---- layout ----

void UiSystem::setReferenceResolution(Vec2 size) {
    // scale() divides by both sides, so a size with a zero or negative side is ignored and the
    // previous one stays.
    if (size.x > 0.0f && size.y > 0.0f) referenceResolution_ = size;
}

float UiSystem::scale() const {
    const Input& input = scene_.engine().input();
    const SafeAreaInsets insets = input.safeArea();
    const float width = static_cast<float>(input.screenWidth()) - insets.left - insets.right;
    const float height = static_cast<float>(input.screenHeight()) - insets.top - insets.bottom;
    // The smaller ratio makes the whole reference area fit between the insets: 1000 by 500 units
    // in 2000 by 1500 free pixels gives min(2, 3) = 2 pixels per unit.
    return std::min(width / referenceResolution_.x, height / referenceResolution_.y);
}

Rect UiSystem::canvasRect() const {
    const Input& input = scene_.engine().input();
    // Covers the full screen, although the scale comes from the part inside the insets: 2000 by
    // 1500 pixels at scale 2 make a canvas of 1000 by 750 units.
    return {Vec2(0.0f), Vec2(input.screenWidth(), input.screenHeight()) / scale()};
}

Rect UiSystem::safeRect() const {
    const Input& input = scene_.engine().input();
    const SafeAreaInsets insets = input.safeArea();
    const float s = scale();
    const Vec2 min = Vec2(insets.left, insets.bottom) / s;
    const Vec2 max = Vec2(static_cast<float>(input.screenWidth()) - insets.right,
                          static_cast<float>(input.screenHeight()) - insets.top) /
                     s;
    return {min, max - min};
}

int UiSystem::screenWidth() const {
    return scene_.engine().input().screenWidth();
}

Vec2 UiSystem::screenToCanvas(Vec2 screenPixels) const {
    const float height = static_cast<float>(scene_.engine().input().screenHeight());
    // Screen y runs down and canvas y runs up, so y is flipped in pixels before scaling. On a
    // screen 1000 high at scale 2, pixel (100, 200) becomes (50, 400).
    return Vec2(screenPixels.x, height - screenPixels.y) / scale();
}

Vec2 UiSystem::canvasToScreen(Vec2 canvasUnits) const {
    const float height = static_cast<float>(scene_.engine().input().screenHeight());
    const Vec2 pixels = canvasUnits * scale();
    return Vec2(pixels.x, height - pixels.y);
}

Rect UiSystem::screenRect(const UiElement& element) const {
    const Rect r = element.rect();
    // The flip turns the canvas rectangle's upper edge, max().y, into the smaller screen y, so
    // that corner is the screen rectangle's origin.
    const Vec2 topLeft = canvasToScreen(Vec2(r.min.x, r.max().y));
    return {topLeft, r.size * scale()};
}

Rect UiSystem::drawnScreenRect(const UiElement& element) const {
    const Rect r = element.drawnRect();
    const Vec2 topLeft = canvasToScreen(Vec2(r.min.x, r.max().y));
    return {topLeft, r.size * scale()};
}

Vec2 UiSystem::screenCenter(const SceneObject& object) const {
    const UiElement* element = object.findComponent<UiElement>();
    // An object without an element gives (0, 0), which is also the screen's top-left corner.
    return element ? canvasToScreen(element->rect().center()) : Vec2(0.0f);
}

// ---- hit tests ----

void UiSystem::drawOrder(std::vector<SceneObject*>& out) const {
    out.clear();
    for (std::size_t i = 0; i < scene_.rootCount(); ++i) collectElements(scene_.root(i), out);
}

// Going backwards through the drawing order, the first object that takes presses and contains the
// point is the top-most one. Refills `scratch_`, as does everything that calls it, controlAt()
// included.
SceneObject* UiSystem::hitTest(Vec2 canvasPosition) const {
    drawOrder(scratch_);
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
        SceneObject& object = **it;
        if (!takesPresses(object) || !groupsTakeInput(object)) continue;
        // No null check is needed: drawOrder() lists only objects that have an element.
        if (object.findComponent<UiElement>()->drawnRect().contains(canvasPosition)) return &object;
    }
    return nullptr;
}

// The control may sit on an ancestor of the object hit. An object that catches the press without a
// control on or above it gives null, and controls beneath it are not tried.
UiControl* UiSystem::controlAt(Vec2 canvasPosition) const {
    return findUp<UiControl>(hitTest(canvasPosition));
}

// ---- routing ----

void UiSystem::frameBegins() {
    processInput(scene_.engine().input());
}

void UiSystem::processInput(Input& input) {
    // Runs before this frame's events, while each pointer's `reachable` still holds what was noted
    // at the end of the previous frame.
    pressWaitingInput();
    for (const PointerEvent& e : input.pointerEvents()) {
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                input.showsFocus = false;
                pointerDown(e.id, e.position);
                break;
            case PointerEvent::Kind::Move:
                pointerMove(e.id, e.position);
                break;
            case PointerEvent::Kind::Up:
                pointerUp(e.id, e.position);
                break;
        }
    }
    for (const ActionEvent& e : input.actionEvents()) {
        if (e.down)
            actionDown(e.action);
        else
            actionUp(e.action);
    }
    navigate(input);
    input.clearEvents();
    // Noted after the moves: a waiting finger that slides onto a live control is marked as already
    // reaching it, so the next frame does not press that control.
    noteWhatWaitingPointersReach();
    const Vec2 sources = input.joystickSourceDirection();
    // Read after the pointers are routed, so a joystick pressed in this frame is already held and
    // ignores the sources.
    for (std::size_t i = 0; i < stickReaders_.size(); ++i) stickReaders_[i]->readSources(sources);
}

UiSystem::PointerState* UiSystem::findPointer(int id) {
    for (PointerState& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

bool UiSystem::reachesLiveControl(Vec2 screenPosition) const {
    const UiControl* control = controlAt(screenToCanvas(screenPosition));
    return control && control->isInteractable();
}

void UiSystem::noteWhatWaitingPointersReach() {
    for (PointerState& p : pointers_)
        if (p.waiting) p.reachable = reachesLiveControl(p.position);
}

void UiSystem::pressWaitingInput() {
    for (std::size_t a = 0; a < waitingActions_.size(); ++a) {
        if (!waitingActions_[a]) continue;
        // False: a retry may press a control but must not bring up the focus by itself.
        UiControl* control = controlForAction(static_cast<InputAction>(a), false);
        if (!control) continue;
        waitingActions_[a] = false;
        actionTargets_[a] = control;
        guarded(control, "action", [&] { control->actionPressed(); });
    }
    // By index: a press may run listeners, and the list must not be walked by a stale iterator.
    for (std::size_t i = 0; i < pointers_.size(); ++i) {
        if (!pointers_[i].waiting) continue;
        const int id = pointers_[i].id;
        const Vec2 at = screenToCanvas(pointers_[i].position);
        UiControl* control = controlAt(at);
        const bool live = control && control->isInteractable();
        // Presses only when a control becomes live under a resting finger, not while it stays
        // live. If a button under the finger was disabled last frame and is enabled now,
        // `wasReachable` is false and it is pressed; if it refuses, the next try comes only after
        // it has been unreachable again.
        const bool wasReachable = std::exchange(pointers_[i].reachable, live);
        if (!live || wasReachable) continue;
        bool taken = false;
        guarded(control, "press", [&] { taken = control->pointerPressed(id, at); });
        // Looked up again by id, because listeners run by the press may have changed the list.
        if (PointerState* state = findPointer(id); state && taken) {
            state->control = control;
            state->waiting = false;
        }
    }
}

// Finds both the nearest control and the nearest drag handler above the hit object, so one press
// can belong to a button and to the page it scrolls with. Which of them keeps it is settled in
// pointerMove(). The pointer waits only when neither took it.
void UiSystem::pointerDown(int id, Vec2 screenPosition) {
    if (findPointer(id)) pointerUp(id, screenPosition);  // a lost release: end the old press first
    const Vec2 at = screenToCanvas(screenPosition);
    SceneObject* target = hitTest(at);
    PointerState state;
    state.id = id;
    state.pressPosition = state.position = screenPosition;
    // Kept as a Component, and cast back to the handler interface when a drag is reported.
    if (auto* handler = findUp<DragEndHandler>(target)) state.dragHandler = dynamic_cast<Component*>(handler);
    if (UiControl* control = findUp<UiControl>(target)) {
        bool taken = false;
        guarded(control, "press", [&] { taken = control->pointerPressed(id, at); });
        if (taken) state.control = control;
    }
    state.waiting = !state.control && !state.dragHandler;
    // Added after the press has run, so findPointer() does not find this pointer during the
    // control's handler.
    pointers_.push_back(state);
}

void UiSystem::pointerMove(int id, Vec2 screenPosition) {
    PointerState* state = findPointer(id);
    if (!state) return;
    state->position = screenPosition;
    // Measured from where the press began. Once crossed, the pointer stays dragging even if it
    // returns to its start.
    if (!state->dragging && glm::length(screenPosition - state->pressPosition) >= kDragThresholdPixels) {
        state->dragging = true;
        UiControl* control = state->control.get();
        // The drag takes the press away from a control under a handler, so scrolling a page does
        // not click the button it started on. Controls that follow drags, such as the joystick,
        // keep it, and then both receive the moves.
        if (control && state->dragHandler && !control->followsDrag()) {
            state->control.reset();
            guarded(control, "press cancel", [&] { control->pointerCancelled(id); });
        }
    }
    if (UiControl* control = state->control.get()) {
        const Vec2 at = screenToCanvas(screenPosition);
        guarded(control, "pointer move", [&] { control->pointerMoved(id, at); });
    }
    if (Component* handlerComponent = state->dragHandler.get(); handlerComponent && state->dragging) {
        const DragEnd drag{state->pressPosition, screenPosition, id};
        auto* handler = dynamic_cast<DragEndHandler*>(handlerComponent);
        guarded(handlerComponent, "drag move", [&] { handler->onDragMoved(drag); });
    }
}

void UiSystem::pointerUp(int id, Vec2 screenPosition) {
    // Applies the last position first, so a jump made only at release can still start a drag and
    // cancel the press.
    pointerMove(id, screenPosition);
    PointerState* found = findPointer(id);
    if (!found) return;
    const PointerState state = *found;
    // Removed before the callbacks run; they work from the copy, so the id is already free for a
    // new press.
    std::erase_if(pointers_, [id](const PointerState& p) { return p.id == id; });
    if (UiControl* control = state.control.get()) {
        // Asks for the top-most control at the point, so a release over something that now covers
        // the control does not count as over it.
        const bool over = controlAt(screenToCanvas(screenPosition)) == control;
        guarded(control, "release", [&] { control->pointerReleased(id, over); });
    }
    Component* handlerComponent = state.dragHandler.get();
    // A press that never reached the drag threshold ends without a drag end.
    if (state.dragging && handlerComponent) {
        const DragEnd drag{state.pressPosition, screenPosition, id};
        auto* handler = dynamic_cast<DragEndHandler*>(handlerComponent);
        guarded(handlerComponent, "drag end", [&] { handler->onDragEnd(drag); });
    }
}

UiControl* UiSystem::actionTarget(InputAction action) const {
    // Every control that answers, in hierarchy order; the top-most reachable one wins.
    std::vector<UiControl*>& candidates = answering_;
    std::vector<SceneObject*>& stack = walk_;
    candidates.clear();
    stack.clear();
    // Roots and children are pushed last to first, so they are popped in hierarchy order and
    // `candidates` runs from back to front.
    for (std::size_t i = scene_.rootCount(); i-- > 0;) stack.push_back(&scene_.root(i));
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->alive() || !o->isActiveInScene()) continue;
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            auto* control = dynamic_cast<UiControl*>(&o->component(i));
            if (control && isOn(control) && control->action == action) candidates.push_back(control);
        }
        for (std::size_t i = o->childCount(); i-- > 0;) stack.push_back(&o->child(i));
    }
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        UiControl* control = *it;
        if (!control->isInteractable()) continue;
        // A control whose centre lies off the screen (a page scrolled away) cannot be pressed.
        const UiElement* area = control->object().findComponent<UiElement>();
        // Without an element there is no place to test, so the control answers at once.
        if (!area) return control;
        const Vec2 center = area->rect().center();
        // The hit test skips a control covered by something that takes presses, such as a dialog.
        // It refills `scratch_`, not the list being walked here.
        if (canvasRect().contains(center) && controlAt(center) == control) return control;
    }
    return nullptr;
}

// Confirm tries the focused control, then one bound to Confirm, and only then shows the focus. In
// that last case it returns null, so the push that brings up the focus presses nothing;
// `focusShown` tells the caller it was used up.
UiControl* UiSystem::controlForAction(InputAction action, bool showFocus, bool* focusShown) {
    if (action != InputAction::Confirm) return actionTarget(action);
    UiControl* control = focusedControl();
    if (!control) control = actionTarget(action);
    if (!control && showFocus) {
        scene_.engine().input().showsFocus = true;
        focused_ = defaultFocus();
        if (focusShown) *focusShown = focused_.get() != nullptr;
    }
    return control;
}

void UiSystem::actionDown(InputAction action) {
    bool focusShown = false;
    UiControl* control = controlForAction(action, true, &focusShown);
    const auto index = static_cast<std::size_t>(action);
    // Remembered so that the release goes to the control that was pressed, even if the focus moves
    // in between.
    actionTargets_[index] = control;
    // Nothing took it, not even the focus: it waits, held, for a control to answer.
    waitingActions_[index] = !control && !focusShown;
    if (control) guarded(control, "action", [&] { control->actionPressed(); });
}

void UiSystem::actionUp(InputAction action) {
    // Letting go ends the wait, so a control that appears later is not pressed by a key already
    // up.
    waitingActions_[static_cast<std::size_t>(action)] = false;
    auto& target = actionTargets_[static_cast<std::size_t>(action)];
    UiControl* control = target.get();
    target.reset();
    if (control) guarded(control, "action release", [&] { control->actionReleased(); });
}

// ---- focus ----

bool UiSystem::isFocusCandidate(const UiControl& control, bool onScreen) const {
    if (!control.focusable || !control.alive() || !control.isEnabledInScene() || !control.isInteractable())
        return false;
    if (!control.takesFocus()) return false;
    const UiElement* area = control.object().findComponent<UiElement>();
    if (!area || groupAlpha(control.object()) <= 0.0f) return false;
    // A control whose centre lies off the screen (a page scrolled away) cannot be pressed now.
    const Vec2 center = area->rect().center();
    // The coverage test applies even when `onScreen` is false; only the screen bounds are waived.
    return (!onScreen || canvasRect().contains(center)) && controlAt(center) == &control;
}

void UiSystem::focusCandidates(std::vector<UiControl*>& out) const {
    out.clear();
    drawOrder(scratch_);
    for (SceneObject* object : scratch_)
        for (std::size_t i = 0; i < object->componentCount(); ++i)
            if (auto* control = dynamic_cast<UiControl*>(&object->component(i)); control && isOn(control))
                out.push_back(control);
    // Filtered after the loop, not inside it: isFocusCandidate() runs a hit test, which refills
    // the `scratch_` list that the loop is reading.
    std::erase_if(out, [this](const UiControl* c) { return !isFocusCandidate(*c); });
}

UiControl* UiSystem::defaultFocus() const {
    focusCandidates(candidates_);
    UiControl* best = nullptr;
    float bestScore = 0.0f;
    const float top = canvasRect().max().y;
    for (UiControl* c : candidates_) {
        const Vec2 at = c->object().findComponent<UiElement>()->rect().center();
        // One unit down costs as much as four across. With the top at 800, (300, 700) scores 400 +
        // 300 = 700 and beats (100, 600) with 800 + 100 = 900. On a tie the control drawn earlier
        // stays.
        const float score = (top - at.y) * 4.0f + at.x;  // rows first, then left to right
        if (!best || score < bestScore) {
            best = c;
            bestScore = score;
        }
    }
    return best;
}

bool UiSystem::keysSteer() const {
    for (const StickReader* reader : stickReaders_)
        if (reader->readsStick()) return true;
    return false;
}

// Null does not mean the focus is lost: `focused_` is kept while it is hidden, covered or off the
// screen, and answers again once it qualifies.
UiControl* UiSystem::focusedControl() const {
    if (!scene_.engine().input().showsFocus || keysSteer()) return nullptr;
    UiControl* control = focused_.get();
    return control && isFocusCandidate(*control) ? control : nullptr;
}

// Unlike focusedControl(), skips the candidate and steering tests, so the holder may be unable to
// take a press now.
UiControl* UiSystem::focusHolder() const {
    return scene_.engine().input().showsFocus ? focused_.get() : nullptr;
}

void UiSystem::focus(UiControl& control) {
    focused_ = &control;
    scene_.engine().input().showsFocus = true;
}

void UiSystem::moveFocus(Vec2 direction) {
    scene_.engine().input().showsFocus = true;
    UiControl* from = focused_.get();
    // Without a usable starting point the push only places the focus; it does not also move it.
    if (!from || !isFocusCandidate(*from)) {
        focused_ = defaultFocus();
        return;
    }
    const Vec2 start = from->object().findComponent<UiElement>()->rect().center();
    focusCandidates(candidates_);
    UiControl* best = nullptr;
    float bestScore = 0.0f;
    // The score is the distance along the push plus twice the distance to the side. Pushing right,
    // a control at offset (100, 80) scores 100 + 160 = 260 and loses to one at (200, 0) with 200.
    for (UiControl* c : candidates_) {
        if (c == from) continue;
        const Vec2 offset = c->object().findComponent<UiElement>()->rect().center() - start;
        const float along = glm::dot(offset, direction);
        if (along <= 1.0f) continue;  // not in the pushed direction
        // Straight ahead beats a nearer control far off to the side.
        const float score = along + 2.0f * std::abs(offset.x * direction.y - offset.y * direction.x);
        if (!best || score < bestScore) {
            best = c;
            bestScore = score;
        }
    }
    // With nothing in that direction the focus stays where it is.
    if (best) focused_ = best;
}

void UiSystem::navigate(Input& input) {
    if (keysSteer()) return;
    // Its panel closed: the focus goes elsewhere. A control on a page still scrolling in or away
    // keeps it, though it shows only while on the screen.
    if (input.showsFocus && (!focused_ || !isFocusCandidate(*focused_, false))) focused_ = defaultFocus();
    for (const Vec2 push : input.navigationPushes()) {
        // A sideways push is left to the paging action when a control would take it; pushes
        // straight up or down go on to moveFocus().
        if (push.x < 0.0f && wouldTakeAction(InputAction::PageLeft)) continue;
        if (push.x > 0.0f && wouldTakeAction(InputAction::PageRight)) continue;
        moveFocus(push);
    }
}

void UiSystem::addStickReader(StickReader& reader) {
    // Adding a reader twice has no effect, so each is read once per frame.
    if (std::find(stickReaders_.begin(), stickReaders_.end(), &reader) == stickReaders_.end())
        stickReaders_.push_back(&reader);
}

void UiSystem::removeStickReader(StickReader& reader) {
    std::erase(stickReaders_, &reader);
}

// ---- controls and the canvas ----

bool UiControl::isInteractable() const {
    // The control's own flag, its place in the scene and every group around it must all agree; one
    // refusal is enough.
    return interactable && isEnabledInScene() && groupsInteractable(object());
}

void UiControl::controlFields(FieldVisitor& f) {
    f("interactable", interactable)("action", action)("focusable", focusable);
}

void UiControl::onCreate() {
    scene().system<UiSystem>();
}

void UiCanvas::fields(FieldVisitor& f) {
    f("referenceResolution", referenceResolution);
}

void UiCanvas::onCreate() {
    // The system holds one resolution, so among several canvases the last one created with a valid
    // size sets it.
    scene().system<platform::UiSystem>().setReferenceResolution(referenceResolution);
}

}  // namespace platform
