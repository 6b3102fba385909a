/*
 * Shows the no-worries panel in place of the list and help, reports the screen view, and closes
 * the review with a button sound on a tap or back.
 */
#include "src/view/review/ReviewStateEmpty.h"

#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/review/ReviewView.h"

namespace frettle {

void ReviewStateEmpty::onEnter(IReviewState*) {
    ReviewView& view = *context();
    // The list and the help overlay may each be absent, so both are checked first.
    if (const auto& list = view.worriesListView()) list->setVisible(false);
    asset()->part("noWorries")->setVisible(true);
    if (const auto& help = view.helpView()) help->view()->setVisible(false);
    send(TrackingEvent::gaScreenView(GATrackingId::NO_WORRIES_SCREEN));
}

void ReviewStateEmpty::onTap(const GestureControllerEvent&) {
    send(SoundEvent::play(SoundEvent::BUTTON_TAP));
    context()->close();
}

void ReviewStateEmpty::onBack(const rt::Event*) {
    send(SoundEvent::play(SoundEvent::BUTTON_TAP));
    context()->close();
}

}  // namespace frettle
