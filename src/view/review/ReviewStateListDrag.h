#pragma once

#include <optional>
#include <string>

#include "runtime/geom/Geometry.h"
#include "runtime/tween/Tween.h"
#include "src/view/review/ReviewState.h"

namespace frettle {

// The user swipes between pages, or the list coasts after a release, one page at most per throw.
// When the throw settles on another worry than the one last tracked, that worry is tracked. A tap
// on a smooth page centres it and expands it; a pinch hands over to the pinching state.
class ReviewStateListDrag : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateListDrag";
    // The centring after a tap takes twice the distance in pages, in seconds, at most this long.
    static constexpr double CENTRE_SECONDS_PER_PAGE = 2;
    static constexpr double CENTRE_MAX_SECONDS = 0.5;

    ReviewStateListDrag(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    void onDragStart(const GestureControllerEvent& event) override;
    void onDragMove(const GestureControllerEvent& event) override;
    void onDragEnd(const GestureControllerEvent& event) override;
    void onGestureZoom(const rt::PinchEvent& event) override;
    void onTap(const GestureControllerEvent& event) override;
    void release() override;

    // The row brought to page `index` without a finger, ending as a throw ends (the same
    // tracking and state); a finger that lands meanwhile takes the row from there.
    void moveTo(int index);

    const std::optional<std::string>& lastTrackedItemId() const { return _lastTrackedItemId; }
    // Whether a tapped page is being brought to the centre.
    bool centring() const { return _centring != nullptr; }

private:
    void onThrowComplete();
    void onCentred();
    void stopCentring();
    rt::Point _delta;
    std::optional<std::string> _lastTrackedItemId;
    rt::TweenPtr _centring;
};

}  // namespace frettle
