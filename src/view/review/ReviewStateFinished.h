#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

// The period's time is up: the finished panel fades in; a tap anywhere or back closes the screen.
class ReviewStateFinished : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateFinished";

    ReviewStateFinished(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    static constexpr double FADE_IN_SECONDS = 0.8;
    void onEnter(IReviewState* oldState) override;
    void onTap(const GestureControllerEvent& event) override;
    void onBack(const rt::Event* event) override;
};

}  // namespace frettle
