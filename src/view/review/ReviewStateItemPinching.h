#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "runtime/tween/Tween.h"
#include "src/view/review/ReviewState.h"

namespace frettle {

class ReviewWorryItem;

// Two fingers are on the centred worry: pinching in crumples its sheet towards a ball, spreading
// them smooths a ball out. Let go before the end of the range, the sheet finishes the way it is
// more than half-way to.
class ReviewStateItemPinching : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateListPinching";

    // Pinching a smooth sheet in to 0.7 of the finger distance makes a ball; spreading a ball
    // out to 1.2 smooths it.
    static constexpr double SMOOTH_PINCH_MIN = 0.7;
    static constexpr double BALL_PINCH_MAX = 1.2;
    static constexpr double AUTO_COMPLETE_SECONDS = 0.1;
    // The crumple sound rests this long after it plays, and plays again only once the paper has
    // moved this much since.
    static constexpr std::int64_t PAPER_SOUND_REST_MS = 900;
    static constexpr double PAPER_SOUND_STEP = 0.1;
    static constexpr double CENTRE_SECONDS_PER_PAGE = 2;
    static constexpr double CENTRE_MAX_SECONDS = 0.5;
    // A worry let go without fingers crumples at this pace, about as long as a real pinch takes.
    static constexpr double LET_GO_SCRUNCH_SECONDS = 0.6;

    ReviewStateItemPinching(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    ~ReviewStateItemPinching() override;

    // Throws std::logic_error when no page is centred.
    void onEnter(IReviewState* oldState) override;
    void onExit(IReviewState* newState) override;
    void onGestureZoom(const rt::PinchEvent& event) override;
    void onDragEnd(const GestureControllerEvent& event) override;
    void release() override;

    // Crumples the sheet all the way into a ball without fingers, then completes the scrunch as a
    // pinch does; fingers that land meanwhile change nothing.
    void scrunchAway();

    // The pinch value: clamped to the range and turned into the sheet's scrunchedness.
    double pinch() const { return _pinch; }
    void setPinch(double value);
    double pinchMin() const { return _pinchMin; }
    double pinchMax() const { return _pinchMax; }
    bool expanded() const { return _expanded; }
    bool exiting() const { return _exiting; }
    bool paperSoundLocked() const;

private:
    void autoComplete();
    void completeScrunch();
    void completeUnscrunch();
    void playPaperScrunchSound();
    void stopAutoComplete();
    void sendWorryTracking(const std::string& flurryName, const std::string& gaAction);
    double scrunchedness() const;
    std::int64_t nowMs() const;

    std::shared_ptr<ReviewWorryItem> _item;
    bool _expanded = false;
    bool _exiting = false;
    double _pinch = 1;
    double _pinchMin = SMOOTH_PINCH_MIN;
    double _pinchMax = 1;
    bool _playPaperSound = false;
    // The sound's rest is a moment on the monotonic clock rather than a timer, so nothing runs
    // after the state has been left or released, and the rest still holds on a quick re-entry.
    std::int64_t _paperSoundRestsUntilMs = std::numeric_limits<std::int64_t>::min();
    double _lastPaperSoundScrunched = 0;
    rt::TweenPtr _autoTween;
    rt::TweenPtr _centreTween;
};

}  // namespace frettle
