#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

// The centred worry is a ball: its hint fades in, and out again when the state ends. A drag picks
// the ball up (it cannot be swiped past), a pinch may smooth it out, and back closes the screen.
class ReviewStateItemScrunched : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateItemScrunched";

    ReviewStateItemScrunched(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    static constexpr double HINT_FADE_SECONDS = 0.5;
    void onEnter(IReviewState* oldState) override;
    void onExit(IReviewState* newState) override;
    void onDragStart(const GestureControllerEvent& event) override;
    void onGestureZoom(const rt::PinchEvent& event) override;
    void onBack(const rt::Event* event) override;

private:
    bool _exiting = false;
};

}  // namespace frettle
