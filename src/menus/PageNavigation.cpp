/*
 * Moves a strip of pages sideways so that one page shows at a time. Next and Prev change the page
 * number and the target position together, and MovePage then tweens the strip from wherever it
 * stands to that target. A drag writes the strip's position directly and leaves the page and
 * target alone until release, when onDragEnd either turns a page or tweens back. The page number
 * and target must change in step, because the drag limits are worked out from both.
 */
#include "menus/PageNavigation.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

namespace game {

using platform::Vec3;

void PageNavigation::pagingFields(platform::FieldVisitor& f) {
    f("maxPage", maxPage, {1, 1000})("pageStep", pageStep)("levelPagesRect", levelPagesRect);
    f("tweenTime", tweenTime, platform::kSeconds)("prevButton", prevButton)("nextButton", nextButton);
    f("tweenType", tweenType);
}

void PageNavigation::pagingOperations(platform::OperationVisitor& ops) {
    ops("Next", [this] { Next(); })("Prev", [this] { Prev(); });
}

void PageNavigation::onCreate() {
    currPage_ = 1;
    // The strip's place at creation becomes the target for page 1; every later target is this one
    // plus whole steps.
    targetPos_ = stripPosition();
    // A screen 1920 pixels wide gives a threshold of 128 pixels.
    dragThreshold_ = static_cast<float>(engine().input().screenWidth() / 15);
    showArrows();
}

void PageNavigation::setPageCount(int pages) {
    maxPage = pages;
    // The arrows were set at creation for the earlier page count, so they are judged again here.
    showArrows();
}

void PageNavigation::Next() {
    if (currPage_ < maxPage) {
        ++currPage_;
        // The step is added to the target, not to the strip's present place, so a second press
        // during a tween still lands exactly on a page.
        targetPos_ += pageStep;
        MovePage();
        handFocus(currPage_ - 1, currPage_);
        showArrows();
    }
    afterPaging();
}

void PageNavigation::Prev() {
    if (currPage_ > 1) {
        --currPage_;
        targetPos_ -= pageStep;
        MovePage();
        handFocus(currPage_ + 1, currPage_);
        showArrows();
    }
    afterPaging();
}

void PageNavigation::showArrows() {
    if (prevButton) prevButton->interactable = currPage_ > 1;
    if (nextButton) nextButton->interactable = currPage_ < maxPage;
}

void PageNavigation::handFocus(int fromPage, int toPage) {
    platform::UiControl* held = scene().system<platform::UiSystem>().focusHolder();
    if (!held || !levelPagesRect) return;
    const platform::SceneObject& strip = levelPagesRect->object();
    // The names from the page (a child of the strip, in page order) down to the focused control.
    std::vector<std::string_view> path;
    const platform::SceneObject* at = &held->object();
    // The climb ends with `at` on the page that holds the control, or null when the control lies
    // outside the strip, in which case the focus stays put.
    for (; at && at->parent() != &strip; at = at->parent()) path.push_back(at->name);
    const auto from = static_cast<std::size_t>(fromPage - 1), to = static_cast<std::size_t>(toPage - 1);
    if (!at || from >= strip.childCount() || to >= strip.childCount() || &strip.child(from) != at) return;
    platform::SceneObject* target = &strip.child(to);
    // The path was gathered from the control upwards, so it is walked backwards to go down from
    // the new page.
    for (auto name = path.rbegin(); name != path.rend() && target; ++name) target = target->findChild(*name);
    if (!target) return;
    if (auto* control = target->findComponent<platform::UiControl>(); control && control->isInteractable())
        scene().system<platform::UiSystem>().focus(*control);
}

void PageNavigation::MovePage() {
    // The earlier tween has to stop first, or two tweens would write the same position.
    scene().tweens().cancel(tween_);
    if (!levelPagesRect) return;
    platform::Handle<platform::UiRect> strip = levelPagesRect;
    tween_ = scene()
                 .tweens()
                 .vec3(strip->object(), stripPosition(), targetPos_, tweenTime,
                       [strip](Vec3 p) {
                           if (strip) strip->setLocalPosition(p);
                       })
                 .ease(tweenType);
}

void PageNavigation::onDragMoved(const platform::DragEnd& drag) {
    if (!levelPagesRect) return;
    if (!following_) {
        following_ = true;
        scene().tweens().cancel(tween_);
        dragOrigin_ = stripPosition();
    }
    // The finger's move in UI units, along the strip and held between the first and last page.
    const float moved =
        (drag.releasePosition.x - drag.pressPosition.x) / scene().system<platform::UiSystem>().scale();
    const float stepLength = std::abs(pageStep.x);
    if (stepLength <= 0.0f) return;
    // Works back from the target to page 1. With a step of -800, page 3 and a target of -1600,
    // firstX is 0; with four pages lastX is -2400.
    const float firstX = targetPos_.x - pageStep.x * static_cast<float>(currPage_ - 1);
    const float lastX = firstX + pageStep.x * static_cast<float>(std::max(maxPage - 1, 0));
    Vec3 position = dragOrigin_;
    // A negative step puts the last page at the smaller x, so the bounds are sorted before
    // clamping.
    position.x = std::clamp(dragOrigin_.x + moved, std::min(firstX, lastX), std::max(firstX, lastX));
    setStripPosition(position);
}

void PageNavigation::onDragEnd(const platform::DragEnd& drag) {
    following_ = false;
    const float dx = drag.releasePosition.x - drag.pressPosition.x;
    if (std::abs(dx) > dragThreshold_) {
        const int before = currPage_;
        if (drag.releasePosition.x > drag.pressPosition.x)
            Prev();
        else
            Next();
        // A swipe past the first or last page turns nothing; a strip the finger left between
        // pages goes back.
        if (currPage_ == before && stripPosition() != targetPos_) MovePage();
    } else {
        // A drag too short to turn the page has still moved the strip, so it is sent back to the
        // unchanged target.
        MovePage();
    }
}

Vec3 PageNavigation::stripPosition() const {
    return levelPagesRect ? levelPagesRect->localPosition() : Vec3(0.0f);
}

void PageNavigation::setStripPosition(Vec3 position) {
    if (levelPagesRect) levelPagesRect->setLocalPosition(position);
}

}  // namespace game
