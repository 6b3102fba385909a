#pragma once

#include <optional>
#include <string>

#include "runtime/geom/Geometry.h"
#include "src/view/review/ReviewState.h"

namespace frettle {

// The user swipes between pages, or the list coasts after a release, one page at most per throw.
// When the throw settles on another worry than the one last tracked, that worry is tracked.
// Not yet here: a tap that expands the page under the finger.
class ReviewStateListDrag : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateListDrag";

    ReviewStateListDrag(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
    void onDragStart(const GestureControllerEvent& event) override;
    void onDragMove(const GestureControllerEvent& event) override;
    void onDragEnd(const GestureControllerEvent& event) override;
    void onGestureZoom(const rt::PinchEvent& event) override;
    const std::optional<std::string>& lastTrackedItemId() const { return _lastTrackedItemId; }

private:
    void onThrowComplete();
    rt::Point _delta;
    std::optional<std::string> _lastTrackedItemId;
};

}  // namespace frettle
