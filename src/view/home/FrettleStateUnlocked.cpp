/*
 * Shows the badge as open and sends a press on to the review. onEnter() chooses between a short
 * fade, when the model says the period has already started, and the full unlock animation; both
 * finish by picturing the badge. Signals are watched only for the end of the period, which returns
 * the badge to the locked state. Both paths must end with the same look, because the locked state
 * animates away from it.
 */
#include "src/view/home/FrettleStateUnlocked.h"

#include "runtime/display/TextField.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/model/Frettle.h"
#include "src/view/home/FrettleStateLocked.h"
#include "src/view/home/FrettleStateReady.h"
#include "src/view/home/HomeView.h"

namespace frettle {

using rt::Ease;
using rt::Prop;

void FrettleStateUnlocked::onEnter(IFrettleState* oldState) {
    // The old picture and the hidden children have to be swapped back first, or the timeline would
    // move parts that nobody sees.
    invalidateCache();
    killTimeline();
    auto tl = rt::Timeline::create({.onComplete = [this] { cacheContent(); }});
    _timeline = tl;

    auto ring = part("ring");
    auto lockIcon = part("lockIcon");
    auto circle = part("circle");
    auto greyCircle = part("greyCircle");
    auto title = part("title");
    auto clockIcon = part("clockIcon");
    auto titleText = std::static_pointer_cast<rt::TextField>(part("title.label.text"));

    Frettle* model = context()->frettleModel();
    if (model && model->frettleStarted()) {
        // Back home during a period already under way: the unlocked look, quickly faded in.
        tl->set(ring, {Prop::visible(false)}, 0);
        tl->set(lockIcon, {Prop::visible(false)}, 0);
        // The ready state may have set these inner parts to alpha 0. They are made opaque here
        // while their containers start at 0 and carry the fade.
        for (const char* path : {"circle.fill", "greyCircle.fill", "title.label"})
            tl->set(part(path), {Prop::alpha(1), Prop::visible(true)}, 0);
        tl->set(clockIcon, {Prop::alpha(0), Prop::visible(true)}, 0);
        // Scale and tint are the end values of the unlock animation below, so the disc looks the
        // same on either path.
        tl->set(greyCircle,
                {Prop::alpha(0), Prop::visible(true), Prop::scale(UNLOCKED_DISC_SCALE),
                 Prop::tint(HomeView::UNLOCKED_TINT, 1)},
                0);
        tl->set(title, {Prop::alpha(0), Prop::visible(true)}, 0);
        tl->set(circle, {Prop::alpha(0), Prop::visible(true)}, 0);
        for (const auto& item : {circle, title, clockIcon, greyCircle})
            tl->to(item, RETURN_FADE_SECONDS, {Prop::alpha(1)}, 0);
        titleText->setText(TITLE);
        return;
    }

    // The unlock animation: the padlock gives way to the clock on a blue disc.
    if (oldState && oldState->name() == FrettleStateReady::NAME)
        for (const char* path : {"circle.fill", "lockIcon.shape", "greyCircle.fill", "title.label"})
            tl->set(part(path), {Prop::alpha(1), Prop::visible(true)}, 0);
    // The four parts blanked by the ready state are opaque by now; the clock, blanked as well,
    // gets its own fade below.
    tl->set(ring, {Prop::visible(false)}, 0);
    tl->set(clockIcon, {Prop::alpha(0), Prop::visible(true)}, 0);
    tl->to(lockIcon, 0.0666, {Prop::scale(1.2)}, 0);
    tl->to(lockIcon, 0.1833, {Prop::scale(0.3)}, 0.0666, {.ease = Ease::quadIn()});
    tl->set(lockIcon, {Prop::visible(false)}, 0.0666 + 0.1833);
    // The disc grows past its final size to 1.55 and settles at 1.367 by about 0.49 s.
    tl->to(greyCircle, 0.41, {Prop::scale(1.55), Prop::tint(HomeView::UNLOCKED_TINT, 1)}, 0,
           {.ease = Ease::quadInOut()});
    tl->to(greyCircle, 0.0833, {Prop::scale(UNLOCKED_DISC_SCALE)}, 0.41, {.ease = Ease::quadOut()});
    // Starts at 0.267 s, just after the padlock is hidden at about 0.25 s, so the two icons do not
    // overlap.
    tl->to(clockIcon, 0.183, {Prop::alpha(1).from(0), Prop::scale(1.215).from(0.28)}, 0.267);
    tl->to(clockIcon, 0.05, {Prop::scale(1)}, 0.45, {.ease = Ease::quadOut()});
    tl->to(title, 0.05, {Prop::y(86)}, 0);
    // The title reaches alpha 0 at 0.25 s and its text changes there, out of sight; it comes back
    // at 0.5 s, overshoots to 86 and settles at 78.
    tl->to(title, 0.2, {Prop::y(-72), Prop::alpha(0)}, 0.05,
           {.onComplete = [titleText] { titleText->setText(TITLE); }});
    tl->to(title, 0.2, {Prop::y(86), Prop::alpha(1)}, 0.5);
    tl->to(title, 0.05, {Prop::y(78)}, 0.7);
}

void FrettleStateUnlocked::onFrettleSignal(const FrettleSignalData& data) {
    // Needs no check for a running animation: the switch calls onExit(), which stops the timeline.
    if (!data.isFrettle) context()->setFrettleState(context()->stateLocked());
}

void FrettleStateUnlocked::onButton(rt::Event*) {
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    d.dispatchEvent(TrackingEvent::gaEvent({.category = HomeView::GA_CATEGORY,
                                            .action = HomeView::GA_TAPPED,
                                            .label = HomeView::GA_FRETTLE,
                                            .value = 1}));
    // The lock check is done in HomeView before the press gets here, so this state navigates at
    // once.
    d.dispatchEvent(AppEvent(AppEvent::NAV_REVIEW, nullptr, context()));
}

}  // namespace frettle
