#include "src/view/review/ReviewStateItemOpen.h"

#include "src/view/review/ReviewStateListDrag.h"
#include "src/view/review/ReviewView.h"

namespace frettle {

void ReviewStateItemOpen::onEnter(IReviewState*) {
    if (const auto& list = context()->worriesListView()) list->setVisible(true);
    asset()->part("pageCount")->setVisible(true);
    // At rest: the pages a swipe can reach are made now rather than mid-swipe.
    context()->preparePagesNearCentre();
}

void ReviewStateItemOpen::onDragStart(const GestureControllerEvent&) {
    ReviewView& view = *context();
    if (const auto& list = view.worriesListView()) {
        list->markOffset();
        list->stopThrow();
    }
    view.setReviewState(view.stateListDrag());
}

void ReviewStateItemOpen::onBack(const rt::Event*) { context()->close(); }

}  // namespace frettle
