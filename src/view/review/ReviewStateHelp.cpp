#include "src/view/review/ReviewStateHelp.h"

#include "src/tracking/GATrackingId.h"
#include "src/view/review/ReviewView.h"

namespace frettle {

void ReviewStateHelp::onEnter(IReviewState* oldState) {
    _oldState = oldState;
    if (!context()->helpView()) context()->createHelpView();
}

void ReviewStateHelp::onExit(IReviewState*) { _oldState = nullptr; }

void ReviewStateHelp::onBack(const rt::Event*) {
    // An overlay would animate out first and then call closeHelpView; without one it is gone.
    if (!context()->helpView()) context()->closeHelpView(nullptr);
}

void ReviewStateHelp::closeHelp() {
    ReviewView& view = *context();
    view.trackItem();
    view.gaTrackItemScreen(GATrackingId::FRETTLE_ITEM_SCREEN);
    view.helpViewed();
    if (_oldState)
        view.setReviewState(_oldState);
    else
        view.chooseState();
}

}  // namespace frettle
