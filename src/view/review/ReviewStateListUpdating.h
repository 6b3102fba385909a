#pragma once

#include <cstdint>

#include "runtime/time/Timers.h"
#include "runtime/tween/Tween.h"
#include "src/model/WorryList.h"
#include "src/view/review/ReviewState.h"

namespace frettle {

// The removed worry's gap closes: the next worry slides in (from the right, or from the left when
// the last one went) and unfolds, then the pages are rebuilt and the screen chooses the next
// state. Any other answer to the removal, or none at all, also rebuilds the pages, so the review
// never waits for ever; back closes the screen.
class ReviewStateListUpdating : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateListUpdating";

    static constexpr double SLIDE_SECONDS = 0.6;
    static constexpr double UNFOLD_SECONDS = 0.3;
    static constexpr double UNFOLD_DELAY_SECONDS = 0.3;
    static constexpr double UNFOLD_SOUND_DELAY_MS = 200;
    // With no list update this long after the removal was asked for, the pages are rebuilt.
    static constexpr std::int64_t GIVE_UP_MS = 3000;

    ReviewStateListUpdating(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    ~ReviewStateListUpdating() override;

    void onEnter(IReviewState* oldState) override;
    void onExit(IReviewState* newState) override;
    void onWorryListUpdated(const AppEvent& event) override;
    void onBack(const rt::Event* event) override;
    void release() override;

    // The worries as they were before the removal.
    const WorryList::Worries& worriesBefore() const { return _worries; }
    bool sliding() const { return _tween != nullptr; }

private:
    void slideIn(const WorryPtr& worry);
    void finish();
    // After the screen has taken the new list (it does so once the state has heard of it).
    void finishSoon();
    void stop();

    WorryList::Worries _worries;
    rt::TweenPtr _tween;
    rt::TweenPtr _openTween;
    rt::ScopedTimer _giveUp;
    rt::ScopedTimer _soon;
};

}  // namespace frettle
