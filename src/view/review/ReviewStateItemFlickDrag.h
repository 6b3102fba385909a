#pragma once

#include <memory>

#include "runtime/geom/Geometry.h"
#include "runtime/tween/Tween.h"
#include "src/view/review/ReviewState.h"

namespace frettle {

class ReviewWorryItem;

// The ball follows the finger. Let go slowly, it goes back to its place; thrown hard enough, it
// flies on, slowing as if on a table, until it has left the screen (at most 1 s).
class ReviewStateItemFlickDrag : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateItemFlickDrag";

    // Where a flight stops, in design pixels from the resting place, scaled to the screen.
    static constexpr double LIMIT_LEFT = -600;
    static constexpr double LIMIT_TOP = -600;
    static constexpr double LIMIT_RIGHT = 600;
    static constexpr double LIMIT_BOTTOM = 1000;
    // The throw threshold is this many pixels per 1/60 s on a screen 640 pixels high.
    static constexpr double THRESHOLD_PER_640 = 15;
    static constexpr double FRICTION = 0.93;
    static constexpr double REST_SPEED = 0.1;
    static constexpr double STEP_SECONDS = 0.016666667;
    static constexpr double MAX_FLIGHT_SECONDS = 1;
    static constexpr double RETURN_SECONDS = 0.1;
    // A ball let go without fingers is thrown upwards this many times the threshold's speed.
    static constexpr double LET_GO_SPEED_SHARE = 2;

    struct Flight {
        rt::Point to;
        double seconds = 0;
    };
    // Where a ball thrown from `from` with `velocity` (pixels per 1/60 s) stops, and how long it
    // takes; the flight ends early as soon as it lies outside `limits`.
    static Flight simulateFlight(rt::Point from, rt::Point velocity, const rt::Rect& limits);

    ReviewStateItemFlickDrag(ReviewView& context, DispatcherPtr dispatcher);
    ~ReviewStateItemFlickDrag() override;

    void onEnter(IReviewState* oldState) override;
    void onExit(IReviewState* newState) override;
    void onDragMove(const GestureControllerEvent& event) override;
    void onDragEnd(const GestureControllerEvent& event) override;
    void onGestureZoom(const rt::PinchEvent& event) override;
    void release() override;

    // Throws the ball upwards hard enough to fly off, as a strong release would.
    void throwAway();

    // Fixed when the state is made, from the screen it is made on.
    const rt::Rect& screenLims() const { return _screenLims; }
    // Pixels per 1/60 s a release must reach to throw the ball away.
    double threshold() const;

private:
    void stopMotion();
    void releaseBall(rt::Point velocity);

    std::shared_ptr<ReviewWorryItem> _worryItem;
    rt::Point _worryItemOrigin;
    rt::Point _delta;
    rt::Point _velocity;
    rt::Rect _screenLims;
    rt::TweenPtr _motion;
};

}  // namespace frettle
