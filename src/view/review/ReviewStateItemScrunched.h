#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

// The centred worry is a ball: its hint fades in, and out again when the state ends; back closes
// the screen. Not yet here: the drag that picks the ball up and the pinch that smooths it.
class ReviewStateItemScrunched : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateItemScrunched";

    ReviewStateItemScrunched(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    static constexpr double HINT_FADE_SECONDS = 0.5;
    void onEnter(IReviewState* oldState) override;
    void onExit(IReviewState* newState) override;
    void onBack(const rt::Event* event) override;

private:
    bool _exiting = false;
};

}  // namespace frettle
