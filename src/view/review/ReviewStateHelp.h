#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

class IReviewHelpView;

// The help overlay is up over the review. It opens on entry and, once it has animated out, the
// screen calls closeHelp, which returns to the state that was current when the help opened.
// While the screen has no overlay the help is over as soon as it begins: the screen closes it
// when it is displayed, and back closes it the same way.
class ReviewStateHelp : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateHelp";

    ReviewStateHelp(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    void onEnter(IReviewState* oldState) override;
    void onExit(IReviewState* newState) override;
    void onBack(const rt::Event* event) override;
    // After the overlay has gone and START_FRETTLE has been sent: the item tracking, the help
    // marked as seen, and back to the state before the help (or the screen's choice).
    void closeHelp();
    IReviewState* oldState() const { return _oldState; }

private:
    IReviewHelpView* overlay() const;
    IReviewState* _oldState = nullptr;
};

}  // namespace frettle
