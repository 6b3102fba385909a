#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

// The first-time help is up. Until the review's help overlay exists the screen has none: the help
// then closes as soon as the screen is displayed (the screen calls closeHelpView), and back closes
// it the same way.
class ReviewStateHelp : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateHelp";

    ReviewStateHelp(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    void onEnter(IReviewState* oldState) override;
    void onExit(IReviewState* newState) override;
    void onBack(const rt::Event* event) override;
    // After the overlay has gone and START_FRETTLE has been sent: the first item tracking, the
    // help marked as seen, and back to the state before the help (or the screen's choice).
    void closeHelp();
    IReviewState* oldState() const { return _oldState; }

private:
    IReviewState* _oldState = nullptr;
};

}  // namespace frettle
