#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

// No worries to go through: the no-worries panel; a tap anywhere or back closes the screen.
class ReviewStateEmpty : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateEmpty";

    ReviewStateEmpty(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    void onEnter(IReviewState* oldState) override;
    void onTap(const GestureControllerEvent& event) override;
    void onBack(const rt::Event* event) override;
};

}  // namespace frettle
