/*
 * Runs the help overlay as a state of its own: entry remembers the previous state, creates the
 * overlay if needed and opens it, and closeHelp hands control back.
 */
#include "src/view/review/ReviewStateHelp.h"

#include "src/tracking/GATrackingId.h"
#include "src/view/review/IReviewHelpView.h"
#include "src/view/review/ReviewView.h"

namespace frettle {

IReviewHelpView* ReviewStateHelp::overlay() const {
    // The cast gives null both when there is no help view and when it lacks this interface;
    // callers treat the two alike.
    return dynamic_cast<IReviewHelpView*>(context()->helpView().get());
}

void ReviewStateHelp::onEnter(IReviewState* oldState) {
    _oldState = oldState;
    if (!context()->helpView()) context()->createHelpView();
    if (IReviewHelpView* help = overlay()) help->animateIn();
}

// Forgotten on leaving, so a later closeHelp cannot return to an outdated state.
void ReviewStateHelp::onExit(IReviewState*) { _oldState = nullptr; }

void ReviewStateHelp::onBack(const rt::Event*) {
    // The overlay animates out and then calls closeHelpView; without one the help is gone now.
    if (IReviewHelpView* help = overlay())
        help->close();
    else
        context()->closeHelpView(nullptr);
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
