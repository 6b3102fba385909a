#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

// A page is centred and at rest: a drag starts a swipe, back closes the screen.
class ReviewStateItemOpen : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateItemOpen";

    ReviewStateItemOpen(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    void onEnter(IReviewState* oldState) override;
    void onDragStart(const GestureControllerEvent& event) override;
    void onBack(const rt::Event* event) override;
};

}  // namespace frettle
