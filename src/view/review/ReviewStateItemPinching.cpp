/*
 * Turns finger distance into how crumpled the centred page is, and picks the next state from where
 * the sheet ends up. onEnter chooses a pinch range by whether the page is a ball or a sheet; each
 * zoom event multiplies _pinch, and setPinch maps it to a scrunchedness from 0, smooth, to 1,
 * ball. When the fingers lift, a sheet at either end completes at once, and one in between is
 * tweened to the nearer end first. From then on _exiting shuts out further gestures until the
 * state is entered again.
 */
#include "src/view/review/ReviewStateItemPinching.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "runtime/Runtime.h"
#include "runtime/event/InputEvents.h"
#include "runtime/util/Log.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/view/review/ReviewStateItemAddAction.h"
#include "src/view/review/ReviewStateItemExpanded.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewStateItemScrunched.h"
#include "src/view/review/ReviewView.h"
#include "src/view/review/ReviewWorryItem.h"

namespace frettle {

namespace {
const std::string GA_SCRUNCH = "Scrunch";
const std::string GA_UNSCRUNCH = "Unscrunch";
}  // namespace

ReviewStateItemPinching::~ReviewStateItemPinching() = default;

std::int64_t ReviewStateItemPinching::nowMs() const {
    return rt::Runtime::current().clock().monotonicMs();
}

double ReviewStateItemPinching::scrunchedness() const {
    auto* paper = _item ? _item->paperController() : nullptr;
    // A page without a paper controller reads as smooth.
    return paper ? paper->scrunchedness() : 0;
}

void ReviewStateItemPinching::onEnter(IReviewState* oldState) {
    ReviewView& view = *context();
    _item = view.currentItem();
    if (!_item) throw std::logic_error("Cannot enter pinching state without item");
    // A page is made as it comes near; the one under the fingers must have its sheet.
    _item->prepare();
    PaperAnimationController* paper = _item->paperController();

    playPaperScrunchSound();
    _playPaperSound = false;
    _pinch = 1;
    // Pinch 1 is where the fingers start, so it must be the end of the range that matches the
    // sheet: a ball starts at the bottom of 1 to 1.2, a smooth sheet at the top of 0.7 to 1.
    if (paper->scrunchedness() == 1) {
        _pinchMin = 1;
        _pinchMax = BALL_PINCH_MAX;
    } else {
        _pinchMin = SMOOTH_PINCH_MIN;
        _pinchMax = 1;
    }
    // Remembered for the whole pinch: it makes setPinch fade the help and sends a smoothed sheet
    // back to the expanded state instead of the open one.
    _expanded = oldState == view.stateItemExpanded() || oldState == view.stateItemAddAction();
    if (paper->scrunchedness() == 0) paper->saveUnscrunchRestoreFrame();
    _exiting = false;

    // The fingers may have dragged the row a little before the second one landed.
    if (const auto& list = view.worriesListView()) {
        double from = list->scrollIndexFloat();
        double to = _item->index;
        // A row 0.1 page off centre takes 0.2 s; from a quarter page on, the cap of 0.5 s applies.
        double seconds =
            std::min(CENTRE_SECONDS_PER_PAGE * std::abs(from - to), CENTRE_MAX_SECONDS);
        if (_centreTween) _centreTween->kill();
        _centreTween =
            rt::Tween::to(list, seconds,
                          {rt::Prop::of("scrollIndexFloat", &ScrollingListView::scrollIndexFloat,
                                        &ScrollingListView::setScrollIndexFloat, to)},
                          {.ease = rt::Ease::cubicOut()});
    }
}

void ReviewStateItemPinching::onExit(IReviewState*) {
    // A finish that has not happened yet must not change the state from another one.
    stopAutoComplete();
}

void ReviewStateItemPinching::setPinch(double value) {
    _pinch = std::clamp(value, _pinchMin, _pinchMax);
    auto* paper = _item ? _item->paperController() : nullptr;
    if (!paper) return;
    double range = _pinchMax - _pinchMin;
    // The top of the range is smooth and the bottom is a ball. For a sheet, pinch 0.85 gives (1 -
    // 0.85) / 0.3 = 0.5; for a ball, 1.1 gives (1.2 - 1.1) / 0.2 = 0.5.
    paper->setScrunchedness(range > 0 ? (_pinchMax - _pinch) / range : 0);
    if (!_expanded || !asset()) return;
    // The help fades against the crumpling: at scrunchedness 0.25 its alpha is 0.75. Its shadow
    // shows only on a completely smooth sheet.
    double f = 1 - paper->scrunchedness();
    auto help = asset()->part<rt::DisplayContainer>("expandedWorryHelp");
    help->setVisible(f > 0);
    help->setAlpha(f);
    help->part("shadow")->setVisible(f == 1);
}

void ReviewStateItemPinching::onGestureZoom(const rt::PinchEvent& event) {
    if (_exiting || !_item || !_item->paperController()) return;
    double s = scrunchedness();
    // Reaching either end arms the crumple sound. It then needs a move of more than 0.1 from where
    // it last played, and playing disarms it, so a pinch hovering mid-way does not repeat it.
    if (s == 0 || s == 1) {
        _playPaperSound = true;
    } else if (_playPaperSound && std::abs(s - _lastPaperSoundScrunched) > PAPER_SOUND_STEP) {
        playPaperScrunchSound();
        _playPaperSound = false;
    }
    stopAutoComplete();
    bool usable = std::isfinite(event.scaleX) && std::isfinite(event.scaleY) && event.scaleX > 0 &&
                  event.scaleY > 0;
    // The mean of both scales multiplies the current pinch, so each event counts relative to the
    // one before: scales 0.9 and 0.8 take pinch 1 to 0.85. A zero, negative or non-finite scale
    // leaves the pinch as it is, but an End event is still handled below.
    if (usable)
        setPinch(_pinch * (event.scaleX + event.scaleY) / 2);
    else
        rt::log::debug("ReviewStateItemPinching ignored pinch scales {} x {}", event.scaleX,
                       event.scaleY);
    if (event.phase != rt::GesturePhase::End) return;
    _exiting = true;
    s = scrunchedness();
    if (s == 1)
        completeScrunch();
    else if (s == 0)
        completeUnscrunch();
    else
        autoComplete();
}

// A drag end can also finish the pinch; whichever of it and the zoom's End comes first sets
// _exiting, and the other is ignored.
void ReviewStateItemPinching::onDragEnd(const GestureControllerEvent&) {
    if (_exiting) return;
    _exiting = true;
    autoComplete();
}

void ReviewStateItemPinching::scrunchAway() {
    if (!_item || !_item->paperController()) return;
    // Set first, so that zoom events and drag ends return early and cannot stop the tween or start
    // another.
    _exiting = true;
    stopAutoComplete();
    _autoTween = rt::Tween::to(
        std::static_pointer_cast<rt::DisplayObject>(_item), LET_GO_SCRUNCH_SECONDS,
        {rt::Prop::custom(
            "pinch", [this] { return _pinch; }, [this](double v) { setPinch(v); }, _pinchMin)},
        {.onComplete = [this] {
            _autoTween.reset();
            completeScrunch();
        }});
}

void ReviewStateItemPinching::autoComplete() {
    stopAutoComplete();
    if (!_item) return;
    // Exactly half-way goes to the ball. The choice is captured by the tween's completion, so it
    // is not made again from the final value.
    bool toBall = scrunchedness() >= 0.5;
    double to = toBall ? _pinchMin : _pinchMax;
    _autoTween = rt::Tween::to(
        std::static_pointer_cast<rt::DisplayObject>(_item), AUTO_COMPLETE_SECONDS,
        {rt::Prop::custom(
            "pinch", [this] { return _pinch; }, [this](double v) { setPinch(v); }, to)},
        {.onComplete = [this, toBall] {
            _autoTween.reset();
            if (toBall)
                completeScrunch();
            else
                completeUnscrunch();
        }});
}

void ReviewStateItemPinching::stopAutoComplete() {
    if (_autoTween) _autoTween->kill();
    _autoTween.reset();
}

void ReviewStateItemPinching::completeScrunch() {
    ReviewView* view = context();
    if (!view || !_item) return;
    auto item = _item;
    item->onExpandUpdate();
    // The restore frame saved from the smooth sheet in onEnter is given up once the ball is
    // complete; completeUnscrunch leaves it alone.
    if (auto* paper = item->paperController()) paper->resetUnscrunchRestoreFrame();
    view->setReviewState(view->stateItemScrunched());
    send(SoundEvent::play(SoundEvent::SCRUNCH_WORRY));
    sendWorryTracking(FlurryTrackingId::SCRUNCH_WORRY, GA_SCRUNCH);
}

void ReviewStateItemPinching::completeUnscrunch() {
    ReviewView* view = context();
    if (!view || !_item) return;
    _item->onExpandUpdate();
    sendWorryTracking(FlurryTrackingId::UNSCRUNCH_WORRY, GA_UNSCRUNCH);
    if (_expanded)
        view->setReviewState(view->stateItemExpanded());
    else
        view->setReviewState(view->stateItemOpen());
}

void ReviewStateItemPinching::sendWorryTracking(const std::string& flurryName,
                                                const std::string& gaAction) {
    const WorryPtr& worry = _item->worry();
    send(TrackingEvent::flurryEvent(
        flurryName,
        TrackingParams{{ReviewView::WORRY_ID_PARAM, worry ? worry->id().value_or("") : ""}}));
    if (ReviewView* view = context())
        view->gaTrackItemAction(ReviewView::GA_CATEGORY, gaAction, ReviewView::GA_WORRY);
}

// The rest moment starts at the lowest possible value, so the first sound is never held back.
bool ReviewStateItemPinching::paperSoundLocked() const { return nowMs() < _paperSoundRestsUntilMs; }

void ReviewStateItemPinching::playPaperScrunchSound() {
    if (paperSoundLocked()) return;
    // Recorded only when the sound really plays; a request during the rest leaves the reference
    // point for the next step unchanged.
    _lastPaperSoundScrunched = scrunchedness();
    send(SoundEvent::play(SoundEvent::SCRUNCH_PAPER));
    _paperSoundRestsUntilMs = nowMs() + PAPER_SOUND_REST_MS;
}

void ReviewStateItemPinching::release() {
    stopAutoComplete();
    // onExit leaves the centring running so the row can still settle in the next state; on release
    // it has to stop as well.
    if (_centreTween) _centreTween->kill();
    _centreTween.reset();
    _item.reset();
    ReviewState::release();
}

}  // namespace frettle
