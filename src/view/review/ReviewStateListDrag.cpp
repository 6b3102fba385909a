#include "src/view/review/ReviewStateListDrag.h"

#include "runtime/event/InputEvents.h"
#include "src/event/GestureControllerEvent.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewStateItemPinching.h"
#include "src/view/review/ReviewStateItemScrunched.h"
#include "src/view/review/ReviewView.h"
#include "src/view/review/ReviewWorryItem.h"

namespace frettle {

void ReviewStateListDrag::onDragStart(const GestureControllerEvent&) {
    if (const auto& list = context()->worriesListView()) {
        list->markOffset();
        list->stopThrow();
    }
}

void ReviewStateListDrag::onDragMove(const GestureControllerEvent& event) {
    const auto& list = context()->worriesListView();
    if (!list) return;
    // The finger moves in screen pixels, the list in those of the asset it stands in; the
    // background is stretched over the screen and so has its own scale.
    rt::Matrix m = asset()->concatenatedMatrix();
    _delta = {m.a != 0 ? event.delta.x / m.a : 0, m.d != 0 ? event.delta.y / m.d : 0};
    list->applyDelta(_delta);
}

void ReviewStateListDrag::onDragEnd(const GestureControllerEvent& event) {
    if (const auto& list = context()->worriesListView())
        list->startThrow(event.velocity, [this] { onThrowComplete(); });
}

void ReviewStateListDrag::onGestureZoom(const rt::PinchEvent& event) {
    if (event.phase != rt::GesturePhase::Begin) return;
    // The pinch centres the page itself; a coasting row would fight it.
    if (const auto& list = context()->worriesListView()) list->stopThrow();
    context()->setReviewState(context()->stateItemPinching());
}

void ReviewStateListDrag::onThrowComplete() {
    ReviewView* view = context();
    if (!view || view->reviewState() != this) return;
    auto item = view->currentItem();
    std::optional<std::string> id = item && item->worry() ? item->worry()->id() : std::nullopt;
    if (id != _lastTrackedItemId || !_lastTrackedItemId) {
        view->trackItem();
        view->gaTrackItemScreen(GATrackingId::FRETTLE_ITEM_SCREEN);
    }
    _lastTrackedItemId = id;
    if (item && item->isScrunched())
        view->setReviewState(view->stateItemScrunched());
    else
        view->setReviewState(view->stateItemOpen());
}

}  // namespace frettle
