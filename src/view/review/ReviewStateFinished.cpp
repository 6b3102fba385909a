/*
 * Ends a review session: entry fades in the finished panel, hides the back button and help, plays
 * the closing sound and ends the timed tracking event. A tap or back then closes the screen.
 */
#include "src/view/review/ReviewStateFinished.h"

#include "runtime/tween/Tween.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/review/ReviewView.h"

namespace frettle {

void ReviewStateFinished::onEnter(IReviewState*) {
    ReviewView& view = *context();
    auto finished = asset()->part("finished");
    // A fade left over from an earlier entry would compete for the same alpha, so it is stopped
    // before the panel restarts from 0.
    rt::Tween::killTweensOf(finished);
    finished->setVisible(true);
    finished->setAlpha(0);
    rt::Tween::to(finished, FADE_IN_SECONDS, {rt::Prop::alpha(1)}, {.ease = rt::Ease::cubicIn()});
    view.backButton()->setVisible(false);
    if (const auto& help = view.helpView()) help->view()->setVisible(false);
    send(SoundEvent::play(SoundEvent::FINISH_FRETTLE));
    send(TrackingEvent::flurryEndTimed(FlurryTrackingId::FRETTLE,
                                       TrackingParams{{ReviewView::ITEM_STATE_PARAM, "END"}}));
    send(TrackingEvent::gaScreenView(GATrackingId::FRETTLE_FINISHED_SCREEN));
}

// Unlike back, a tap is also reported as an "OK" action before the screen closes.
void ReviewStateFinished::onTap(const GestureControllerEvent&) {
    send(TrackingEvent::gaEvent({.category = GATrackingId::FRETTLE_FINISHED_SCREEN,
                                 .action = ReviewView::GA_TAPPED,
                                 .label = std::string("OK")}));
    send(SoundEvent::play(SoundEvent::BUTTON_TAP));
    context()->close();
}

void ReviewStateFinished::onBack(const rt::Event*) {
    send(SoundEvent::play(SoundEvent::BUTTON_TAP));
    context()->close();
}

}  // namespace frettle
