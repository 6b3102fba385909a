#pragma once

#include <memory>

#include "runtime/tween/Tween.h"
#include "src/model/Worry.h"
#include "src/view/review/ReviewState.h"

namespace frettle {

// The flicked ball has gone and a message confirms it; when the message has faded the worry is
// handed over for removal. Back removes it at once and closes the screen.
class ReviewStateItemFlickDone : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateItemFlickDone";

    static constexpr double MESSAGE_FADE_SECONDS = 0.5;
    static constexpr double MESSAGE_HOLD_SECONDS = 1.2;

    ReviewStateItemFlickDone(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    ~ReviewStateItemFlickDone() override;

    void onEnter(IReviewState* oldState) override;
    void onExit(IReviewState* newState) override;
    void onBack(const rt::Event* event) override;
    void release() override;

    // The worry has been handed over for removal.
    bool complete() const { return _complete; }

private:
    void finish();
    void stopMessage();

    bool _complete = false;
    WorryPtr _worry;
    rt::TweenPtr _message;
};

}  // namespace frettle
