/*
 * Grows the current worry's paper sheet to full size, swaps it for the action list, and reverses
 * both on back. The expand and contract animations call follow on each update, and follow alone
 * decides from the expandedness when the list appears or goes. The interface is locked while the
 * sheet grows. Leaving for help or add-action keeps the list for the return; other exits drop it.
 */
#include "src/view/review/ReviewStateItemExpanded.h"

#include <stdexcept>

#include "runtime/event/InputEvents.h"
#include "src/controller/PaperAnimationController.h"
#include "src/event/AppEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/review/ReviewStateHelp.h"
#include "src/view/review/ReviewStateItemAddAction.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewStateItemPinching.h"
#include "src/view/review/ReviewView.h"
#include "src/view/review/ReviewWorryItem.h"

namespace frettle {

void ReviewStateItemExpanded::onEnter(IReviewState*) {
    ReviewView& view = *context();
    auto item = view.currentItem();
    if (!item || !item->worry()) throw std::logic_error(NO_ITEM_ERROR);
    // Returning to the same item keeps its list; a different item must not inherit the old one.
    if (_item && _item != item) dropActionList();
    _item = item;
    _item->prepare();
    _contracting = false;
    _awayForReturn = false;
    // The counter stands where the grown sheet's first line is, and there is no swiping here.
    asset()->part("pageCount")->setVisible(false);

    // The flag pairs one disable with one enable, so onExpanded, onExit and release can all call
    // unlock without enabling twice.
    if (!_holdsLock) {
        _holdsLock = true;
        view.setUIEnabled(false);
    }
    const WorryPtr& worry = _item->worry();
    send(TrackingEvent::flurryEvent(
        FlurryTrackingId::FRETTLE_ITEM_OPENED_SCREEN,
        TrackingParams{
            {ReviewView::WORRY_ID_PARAM, worry->id().value_or("")},
            {ReviewView::TAPPED_COUNT_PARAM, static_cast<std::int64_t>(worry->worryCount())},
            {ACTIONS_COUNT_PARAM, static_cast<std::int64_t>(worry->actions().size())}}));
    view.gaTrackItemScreen(GATrackingId::FRETTLE_ITEM_EXPANDED_SCREEN);

    _item->paperController()->playAnim(
        PaperAnimationController::ANIM_EXPAND, [this] { onExpanded(); }, [this] { follow(); });
    _actionListView = view.getActionListView(worry);
}

void ReviewStateItemExpanded::onExpanded() { unlock(); }

void ReviewStateItemExpanded::unlock() {
    if (!_holdsLock) return;
    _holdsLock = false;
    if (ReviewView* view = context()) view->setUIEnabled(true);
}

void ReviewStateItemExpanded::follow() {
    if (!_item) return;
    _item->onExpandUpdate();
    ReviewView* view = context();
    // An animation that outlives the state moves the sheet only; the list and the hints now
    // belong to whichever state took over.
    if (!view || view->reviewState() != this) return;
    asset()->part("expandedWorryHelp")->setVisible(false);
    double e = _item->paperController()->expandedness();
    // The flag makes each swap happen once: the list appears when expandedness reaches exactly 1
    // and goes at the first update below it, say 0.98.
    if (e == 1 && !_actionListShowing)
        showActionList();
    else if (e < 1 && _actionListShowing)
        hideActionList();
}

void ReviewStateItemExpanded::showActionList() {
    // Without a list to take its place the sheet stays.
    if (!_actionListView) return;
    _actionListShowing = true;
    _actionListView->view()->setVisible(true);
    _item->setMouseChildren(false);
    // The list now stands in for the sheet; hideActionList attaches the sheet again.
    _item->paperController()->remove();
}

void ReviewStateItemExpanded::hideActionList() {
    _actionListShowing = false;
    if (ReviewView* view = context()) view->removeActionListView();
    _actionListView.reset();
    // The sheet comes back in its expanded state, so a contraction continues from full size.
    if (_item && _item->paperController())
        _item->paperController()->attach(_item, 0, PaperAnimationController::STATE_EXPANDED);
}

void ReviewStateItemExpanded::dropActionList() {
    if (_actionListShowing) {
        hideActionList();
    } else if (_actionListView) {
        // Never shown: the sheet never left its page.
        if (ReviewView* view = context()) view->removeActionListView();
        _actionListView.reset();
    }
}

// Does the cleanup that onExit put off, and nothing unless such an exit came before.
void ReviewStateItemExpanded::putAwayActionList() {
    if (!_awayForReturn) return;
    _awayForReturn = false;
    dropActionList();
    asset()->part("pageCount")->setVisible(true);
}

void ReviewStateItemExpanded::onExit(IReviewState* newState) {
    ReviewView& view = *context();
    // A growth cut short (time up, the list emptied, a pinch) gives the interface back now: its
    // end may never come.
    unlock();
    // These two states lie over the review and may return here, so the list stays and
    // putAwayActionList can clear it later.
    if (newState == view.stateItemAddAction() || newState == view.stateHelp()) {
        _awayForReturn = true;
        return;
    }
    dropActionList();
    asset()->part("pageCount")->setVisible(true);
}

// Fetches a list only when there is none yet and this very worry now has actions. It is not shown
// here; follow does that on its next update at full size.
void ReviewStateItemExpanded::onWorryUpdated(const AppEvent& event) {
    const EventData* data = event.data();
    if (!_item || !_item->worry() || _actionListView || !data || !data->has("worry")) return;
    const WorryPtr& updated = data->getOr<WorryPtr>("worry", nullptr);
    if (!updated || updated->id() != _item->worry()->id() || updated->actions().empty()) return;
    _actionListView = context()->getActionListView(_item->worry());
}

void ReviewStateItemExpanded::onGestureZoom(const rt::PinchEvent& event) {
    if (event.phase != rt::GesturePhase::Begin) return;
    ReviewView& view = *context();
    view.setReviewState(view.stateItemPinching());
}

void ReviewStateItemExpanded::onBack(const rt::Event*) {
    // A second back while the sheet is shrinking is ignored, so the animation does not restart.
    if (_contracting || !_item || !_item->paperController()) return;
    _contracting = true;
    _item->paperController()->playAnim(
        PaperAnimationController::ANIM_CONTRACT, [this] { onContracted(); }, [this] { follow(); });
    context()->gaTrackItemAction(GATrackingId::FRETTLE_ITEM_EXPANDED_SCREEN, ReviewView::GA_TAPPED,
                                 ReviewView::GA_BACK);
}

void ReviewStateItemExpanded::onContracted() {
    _contracting = false;
    ReviewView* view = context();
    // The period may have run out, or a pinch begun, while the sheet shrank.
    if (!view || view->reviewState() != this) return;
    // This switch runs while the state is still current; leaving it drops the list and brings the
    // page counter back.
    view->setReviewState(view->stateItemOpen());
    view->gaTrackItemScreen(GATrackingId::FRETTLE_ITEM_SCREEN);
}

void ReviewStateItemExpanded::release() {
    // Unlocking needs the screen, which the base release clears, so it comes first. The tweens are
    // stopped because their callbacks capture this state.
    unlock();
    if (_item && _item->paperController()) _item->paperController()->killAllTweens();
    _item.reset();
    _actionListView.reset();
    _actionListShowing = false;
    ReviewState::release();
}

}  // namespace frettle
