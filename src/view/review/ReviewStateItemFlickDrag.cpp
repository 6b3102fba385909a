/*
 * Moves the crumpled page with the finger and decides at release whether it returns or flies off.
 * onDragMove places the ball; onDragEnd and throwAway both go through releaseBall, which compares
 * the speed with the threshold and starts one tween. The end of that tween picks the next state:
 * scrunched after a return, flick-done after a flight. While _motion is set, drags and releases
 * are ignored, but a new pinch cancels the motion and takes over.
 */
#include "src/view/review/ReviewStateItemFlickDrag.h"

#include <algorithm>
#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/event/InputEvents.h"
#include "runtime/util/Log.h"
#include "src/device/Device.h"
#include "src/event/GestureControllerEvent.h"
#include "src/view/review/ReviewStateItemFlickDone.h"
#include "src/view/review/ReviewStateItemPinching.h"
#include "src/view/review/ReviewStateItemScrunched.h"
#include "src/view/review/ReviewView.h"
#include "src/view/review/ReviewWorryItem.h"

namespace frettle {

namespace {
// The stage size stands in until Device is initialised, so the limits and the threshold can be
// worked out in either case.
rt::Rect flickScreen() {
    if (Device::initialised()) return Device::currentDevice().stageRect();
    auto& stage = rt::Runtime::current().stage();
    return {0, 0, static_cast<double>(stage.stageWidth()),
            static_cast<double>(stage.stageHeight())};
}
}  // namespace

ReviewStateItemFlickDrag::ReviewStateItemFlickDrag(ReviewView& context, DispatcherPtr dispatcher)
    : ReviewState(context, std::move(dispatcher), NAME) {
    rt::Rect screen = flickScreen();
    double sx = screen.width / Device::DESIGN_WIDTH;
    double sy = screen.height / Device::DESIGN_HEIGHT;
    // The rectangle takes a width and height, hence the differences. On a screen twice the design
    // width, the left limit is -1200 and the width 2400.
    _screenLims = {LIMIT_LEFT * sx, LIMIT_TOP * sy, (LIMIT_RIGHT - LIMIT_LEFT) * sx,
                   (LIMIT_BOTTOM - LIMIT_TOP) * sy};
}

ReviewStateItemFlickDrag::~ReviewStateItemFlickDrag() = default;

double ReviewStateItemFlickDrag::threshold() const {
    // Scales with the screen height, so the same share of the screen counts as a throw: 15 at 640
    // pixels high, 22.5 at 960. It is worked out anew on each call, unlike the limits.
    return THRESHOLD_PER_640 * flickScreen().height / 640;
}

ReviewStateItemFlickDrag::Flight ReviewStateItemFlickDrag::simulateFlight(rt::Point from,
                                                                          rt::Point velocity,
                                                                          const rt::Rect& limits) {
    Flight flight{from, 0};
    // A speed that never decays below the rest speed would never end the loop.
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y)) return flight;
    // Friction applies before each move. A speed of 1 along one axis moves 0.93, then 0.8649, and
    // so on, coming to rest after 32 steps, about 12 pixels and 0.53 s later, if no limit is met.
    // A ball already at rest speed does not move and takes 0 s.
    while (std::abs(velocity.x) > REST_SPEED || std::abs(velocity.y) > REST_SPEED) {
        velocity.x *= FRICTION;
        velocity.y *= FRICTION;
        flight.to.x += velocity.x;
        flight.to.y += velocity.y;
        flight.seconds += STEP_SECONDS;
        if (flight.to.x < limits.left() || flight.to.x > limits.right() ||
            flight.to.y < limits.top() || flight.to.y > limits.bottom())
            break;
    }
    // Only the duration is capped, not the path: a longer flight keeps its end point and is played
    // faster.
    flight.seconds = std::min(flight.seconds, MAX_FLIGHT_SECONDS);
    return flight;
}

void ReviewStateItemFlickDrag::onEnter(IReviewState*) {
    ReviewView& view = *context();
    _worryItem = view.currentItem();
    _worryItemOrigin = {0, 0};
    // The row may still be centring the page after the pinch; it would move the ball too.
    if (const auto& list = view.worriesListView(); list && _worryItem) {
        rt::Tween::killTweensOf(list);
        list->stopThrow();
        list->setScrollIndexFloat(_worryItem->index);
    }
}

void ReviewStateItemFlickDrag::onExit(IReviewState*) {
    // A flight or return that has not ended must not change the state from another one.
    stopMotion();
}

void ReviewStateItemFlickDrag::stopMotion() {
    if (_motion) _motion->kill();
    _motion.reset();
}

void ReviewStateItemFlickDrag::onDragMove(const GestureControllerEvent& event) {
    if (!_worryItem || _motion) return;
    // The finger moves in screen pixels, the ball in those of the row it stands in.
    rt::Matrix m = _worryItem->parent() ? _worryItem->parent()->concatenatedMatrix() : rt::Matrix{};
    // The row's scale is divided out: 30 screen pixels at scale 1.5 move the ball 20. A zero scale
    // gives no movement instead of a division by zero. The result is added to the origin, not to
    // the last position, so the event's delta has to be the total since the drag began.
    _delta = {m.a != 0 ? event.delta.x / m.a : 0, m.d != 0 ? event.delta.y / m.d : 0};
    _worryItem->setPosition(_worryItemOrigin.x + _delta.x, _worryItemOrigin.y + _delta.y);
}

void ReviewStateItemFlickDrag::onDragEnd(const GestureControllerEvent& event) {
    releaseBall(event.velocity);
}

// On a screen 640 pixels high this is 30 pixels per step straight up, twice the threshold of 15,
// so releaseBall takes the flight branch.
void ReviewStateItemFlickDrag::throwAway() { releaseBall({0, -LET_GO_SPEED_SHARE * threshold()}); }

void ReviewStateItemFlickDrag::releaseBall(rt::Point velocity) {
    // A second touch while the ball is already on its way changes nothing.
    if (!_worryItem || _motion) return;
    _velocity = velocity;
    double speed = std::hypot(_velocity.x, _velocity.y);
    auto page = std::static_pointer_cast<rt::DisplayObject>(_worryItem);
    // Written as a negated comparison so that a NaN speed counts as too slow; an infinite one also
    // sends the ball back.
    if (!(speed >= threshold()) || !std::isfinite(speed)) {
        _motion = rt::Tween::to(page, RETURN_SECONDS,
                                {rt::Prop::x(_worryItemOrigin.x), rt::Prop::y(_worryItemOrigin.y)},
                                {.ease = rt::Ease::cubicOut(), .onComplete = [this] {
                                     _motion.reset();
                                     context()->setReviewState(context()->stateItemScrunched());
                                 }});
        return;
    }
    Flight flight = simulateFlight({_worryItem->x(), _worryItem->y()}, _velocity, _screenLims);
    _motion =
        rt::Tween::to(page, flight.seconds, {rt::Prop::x(flight.to.x), rt::Prop::y(flight.to.y)},
                      {.ease = rt::Ease::cubicOut(), .onComplete = [this] {
                           // Cleared before the state changes, so that stopMotion in onExit has no
                           // finished tween to kill.
                           _motion.reset();
                           context()->setReviewState(context()->stateItemFlickDone());
                       }});
}

void ReviewStateItemFlickDrag::onGestureZoom(const rt::PinchEvent& event) {
    if (event.phase != rt::GesturePhase::Begin) return;
    stopMotion();
    // With the motion killed nothing else would bring the ball back, and the pinch must start with
    // the page in its place.
    if (_worryItem) _worryItem->setPosition(_worryItemOrigin.x, _worryItemOrigin.y);
    context()->setReviewState(context()->stateItemPinching());
}

void ReviewStateItemFlickDrag::release() {
    stopMotion();
    _worryItem.reset();
    ReviewState::release();
}

}  // namespace frettle
