/*
 * Scrolls the row of pages with the finger and settles it on one page. A drag moves the list, its
 * end starts a throw, and onThrowComplete then opens the resting page or shows it as a ball. A tap
 * on a smooth page leads to the expanded state instead, after a centring tween if the row was
 * still moving. Throw and centring both drive the scroll position, so whatever starts one or takes
 * over the list stops the other first.
 */
#include "src/view/review/ReviewStateListDrag.h"

#include <algorithm>
#include <cmath>

#include "runtime/event/InputEvents.h"
#include "src/event/GestureControllerEvent.h"
#include "src/event/SoundEvent.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/review/ReviewStateItemExpanded.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewStateItemPinching.h"
#include "src/view/review/ReviewStateItemScrunched.h"
#include "src/view/review/ReviewView.h"
#include "src/view/review/ReviewWorryItem.h"

namespace frettle {

void ReviewStateListDrag::onDragStart(const GestureControllerEvent&) {
    // A new touch takes the list from wherever a centring has got to.
    stopCentring();
    if (const auto& list = context()->worriesListView()) {
        list->markOffset();
        list->stopThrow();
    }
}

void ReviewStateListDrag::onDragMove(const GestureControllerEvent& event) {
    const auto& list = context()->worriesListView();
    if (!list) return;
    // The finger moves in screen pixels, the list in those of the asset it stands in.
    rt::Matrix m = asset()->concatenatedMatrix();
    // Screen pixels are divided by the asset's scale, so at scale 2 a finger move of 40 scrolls
    // the list by 20. An axis with zero scale does not move.
    _delta = {m.a != 0 ? event.delta.x / m.a : 0, m.d != 0 ? event.delta.y / m.d : 0};
    list->applyDelta(_delta);
}

void ReviewStateListDrag::onDragEnd(const GestureControllerEvent& event) {
    if (const auto& list = context()->worriesListView())
        list->startThrow(event.velocity, [this] { onThrowComplete(); });
}

void ReviewStateListDrag::onGestureZoom(const rt::PinchEvent& event) {
    if (event.phase != rt::GesturePhase::Begin) return;
    // The pinch centres the page itself; a coasting row or a centring would fight it.
    stopCentring();
    if (const auto& list = context()->worriesListView()) list->stopThrow();
    context()->setReviewState(context()->stateItemPinching());
}

void ReviewStateListDrag::onTap(const GestureControllerEvent&) {
    ReviewView& view = *context();
    send(SoundEvent::play(SoundEvent::EXPAND_WORRY));
    view.gaTrackItemAction(ReviewView::GA_CATEGORY, ReviewView::GA_VIEW, ReviewView::GA_WORRY);
    const auto& list = view.worriesListView();
    if (!list) return;
    if (list->throwing()) {
        // While the row is thrown, the page under the finger may not be the current one, so the
        // tapped page is looked up. The cast gives null when the tap hit no page.
        auto page = std::dynamic_pointer_cast<ReviewWorryItem>(list->getItemUnderMouse());
        // A tap beside the pages or on a ball lets the throw settle as it would have.
        if (!page || page->isScrunched()) return;
        list->stopThrow();
        stopCentring();
        double target = list->getChildItemIndex(page.get());
        // The time grows with the distance in pages up to a cap, so a distant page is reached
        // faster, not later.
        double seconds =
            std::min(CENTRE_SECONDS_PER_PAGE * std::abs(list->scrollIndexFloat() - target),
                     CENTRE_MAX_SECONDS);
        _centring =
            rt::Tween::to(list, seconds,
                          {rt::Prop::of("scrollIndexFloat", &ScrollingListView::scrollIndexFloat,
                                        &ScrollingListView::setScrollIndexFloat, target)},
                          {.ease = rt::Ease::cubicOut(), .onComplete = [this] { onCentred(); }});
        return;
    }
    auto item = view.currentItem();
    if (!item || item->isScrunched()) return;
    // Moves the row from any fractional position onto the whole index before the page is expanded.
    list->setScrollIndexFloat(list->scrollIndex());
    view.setReviewState(view.stateItemExpanded());
}

// Scrolls to a page without fingers and ends as a throw does, through onThrowComplete, so tracking
// and the choice of the next state are the same.
void ReviewStateListDrag::moveTo(int index) {
    const auto& list = context()->worriesListView();
    if (!list) return;
    list->stopThrow();
    stopCentring();
    double seconds = std::min(CENTRE_SECONDS_PER_PAGE * std::abs(list->scrollIndexFloat() - index),
                              CENTRE_MAX_SECONDS);
    _centring = rt::Tween::to(
        list, seconds,
        {rt::Prop::of("scrollIndexFloat", &ScrollingListView::scrollIndexFloat,
                      &ScrollingListView::setScrollIndexFloat, static_cast<double>(index))},
        {.ease = rt::Ease::cubicOut(), .onComplete = [this] {
             // The finished tween is let go before the state can change, so nothing later tries to
             // kill it.
             _centring.reset();
             onThrowComplete();
         }});
}

void ReviewStateListDrag::onCentred() {
    _centring.reset();
    ReviewView* view = context();
    // A pinch, the end of the period or an emptied list may have moved on meanwhile.
    if (!view || view->reviewState() != this) return;
    // Only a tap leads here, so the page opens to full size instead of coming to rest as after a
    // throw.
    view->setReviewState(view->stateItemExpanded());
}

void ReviewStateListDrag::stopCentring() {
    if (_centring) _centring->kill();
    _centring.reset();
}

void ReviewStateListDrag::onThrowComplete() {
    ReviewView* view = context();
    // The throw may end after another state has taken over; it must then neither track the page
    // nor change the state.
    if (!view || view->reviewState() != this) return;
    auto item = view->currentItem();
    std::optional<std::string> id = item && item->worry() ? item->worry()->id() : std::nullopt;
    // Coming to rest on the same page twice is tracked once: ids a, a, b give two entries. A page
    // without an id is tracked each time, because there is nothing to compare.
    if (id != _lastTrackedItemId || !_lastTrackedItemId) {
        view->trackItem();
        view->gaTrackItemScreen(GATrackingId::FRETTLE_ITEM_SCREEN);
    }
    _lastTrackedItemId = id;
    // A ball needs its own resting state, where a drag picks it up instead of scrolling the row.
    if (item && item->isScrunched())
        view->setReviewState(view->stateItemScrunched());
    else
        view->setReviewState(view->stateItemOpen());
}

void ReviewStateListDrag::release() {
    // The centring's completion refers to this state, so the tween must not outlive its release.
    stopCentring();
    ReviewState::release();
}

}  // namespace frettle
