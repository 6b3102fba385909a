/*
 * Reports the add-action screen on entry and closes the whole review on back, ignoring other
 * input.
 */
#include "src/view/review/ReviewStateItemAddAction.h"

#include "src/tracking/GATrackingId.h"
#include "src/view/review/ReviewView.h"

namespace frettle {

void ReviewStateItemAddAction::onEnter(IReviewState*) {
    context()->gaTrackItemScreen(GATrackingId::FRETTLE_ADD_ACTION_SCREEN);
}

void ReviewStateItemAddAction::onBack(const rt::Event*) { context()->close(); }

}  // namespace frettle
