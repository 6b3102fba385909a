/*
 * Shows the hint for a crumpled page and passes input on: a drag start leads to the flick-drag
 * state, the beginning of a pinch to the pinching state, and back closes the view. onEnter and
 * onExit fade the same hint in opposite directions, so entry has to cancel a fade still running
 * from an earlier exit.
 */
#include "src/view/review/ReviewStateItemScrunched.h"

#include "runtime/event/InputEvents.h"
#include "runtime/tween/Tween.h"
#include "src/view/review/ReviewStateItemFlickDrag.h"
#include "src/view/review/ReviewStateItemPinching.h"
#include "src/view/review/ReviewView.h"

namespace frettle {

void ReviewStateItemScrunched::onEnter(IReviewState*) {
    _exiting = false;
    auto hint = asset()->part("scrunchedHelp");
    // Without this, a fade-out left from a quick exit would finish later and hide the hint just
    // shown.
    rt::Tween::killTweensOf(hint);
    hint->setVisible(true);
    hint->setAlpha(0);
    rt::Tween::to(hint, HINT_FADE_SECONDS, {rt::Prop::alpha(1)}, {.ease = rt::Ease::cubicIn()});
}

void ReviewStateItemScrunched::onExit(IReviewState*) {
    // Makes the fade-out start once per entry; onEnter clears the flag again.
    if (_exiting) return;
    _exiting = true;
    auto hint = asset()->part("scrunchedHelp");
    // The tween belongs to the hint: it dies with the asset, so the step may hold the hint.
    std::weak_ptr<rt::DisplayObject> weakHint = hint;
    rt::Tween::to(hint, HINT_FADE_SECONDS, {rt::Prop::alpha(0)},
                  {.ease = rt::Ease::cubicOut(), .onComplete = [weakHint] {
                       if (auto h = weakHint.lock()) h->setVisible(false);
                   }});
}

void ReviewStateItemScrunched::onDragStart(const GestureControllerEvent&) {
    context()->setReviewState(context()->stateItemFlickDrag());
}

void ReviewStateItemScrunched::onGestureZoom(const rt::PinchEvent& event) {
    if (event.phase == rt::GesturePhase::Begin)
        context()->setReviewState(context()->stateItemPinching());
}

void ReviewStateItemScrunched::onBack(const rt::Event*) { context()->close(); }

}  // namespace frettle
