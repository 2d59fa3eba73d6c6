#pragma once
// The paging both page strips share (the level pages and the shop's ship pages): one page at a
// time, a tween moves the strip to the current page, a swipe (the end of a drag on the
// component's area) turns the page when it is longer than a fifteenth of the screen's width.
//
// While a finger or the mouse drags, the strip follows it, though never past the first or the
// last page; on release the swipe rule decides, and a strip left between pages goes back to the
// current one. A player on keys whose focus was on a page's button finds it on the same button of
// the new page.
#include "platform/core/Ease.h"
#include "platform/core/Math.h"
#include "platform/core/Operations.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tween.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiRect.h"

namespace game {

class PageNavigation : public platform::Component, public platform::DragEndHandler {
  public:
    int maxPage = 1;                                    ///< number of pages
    platform::Vec3 pageStep{0.0f};                      ///< strip offset from one page to the next
    platform::Handle<platform::UiRect> levelPagesRect;  ///< the strip that holds the pages
    float tweenTime = 0.3f;                             ///< seconds of a page move
    platform::EaseCurve tweenType;                      ///< ease of page moves (no keys: linear)
    /// The on-screen arrows, if any: each is pressable only where there is a page to go to.
    platform::Handle<platform::Button> prevButton;
    platform::Handle<platform::Button> nextButton;

    /// The current page, from 1.
    int currPage() const { return currPage_; }
    /// The strip's local position for the current page.
    platform::Vec3 targetPos() const { return targetPos_; }
    /// Horizontal swipe length, in screen pixels, that a swipe must exceed to turn the page.
    float dragThreshold() const { return dragThreshold_; }
    /// The page move started last (it may have finished).
    platform::TweenHandle tween() const { return tween_; }

    void onCreate() override;

    /// Sets the number of pages (pages made at run time) and shows the arrows for it.
    void setPageCount(int pages);

    /// One page on, when there is one.
    void Next();
    /// One page back, when there is one.
    void Prev();

    void onDragMoved(const platform::DragEnd& drag) override;
    void onDragEnd(const platform::DragEnd& drag) override;

  protected:
    void pagingFields(platform::FieldVisitor& f);
    void pagingOperations(platform::OperationVisitor& ops);
    /// Runs after every Next and Prev, whether or not the page changed.
    virtual void afterPaging() {}

  private:
    void MovePage();
    /// A focus on a control of the page left hands over to the same control of the page shown.
    void handFocus(int fromPage, int toPage);
    void showArrows();
    platform::Vec3 stripPosition() const;
    void setStripPosition(platform::Vec3 position);

    int currPage_ = 1;
    platform::Vec3 targetPos_{0.0f};
    float dragThreshold_ = 0.0f;
    platform::TweenHandle tween_;
    bool following_ = false;
    platform::Vec3 dragOrigin_{0.0f};
};

}  // namespace game
