#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

// The add-action screen is open over the review; the review waits for it to close (the screen
// hears NAV_CLOSE_VIEW). Back closes the review.
class ReviewStateItemAddAction : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateItemAddAction";

    ReviewStateItemAddAction(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    void onEnter(IReviewState* oldState) override;
    void onBack(const rt::Event* event) override;
};

}  // namespace frettle
