/*
 * Confirms a flicked-away worry with a fading message and then has it removed exactly once.
 * onEnter keeps the worry and chains two tweens on the message; the end of the second calls
 * finish, which removes the page through the view. Back takes the same path at once, while leaving
 * early through onExit sends REMOVE_WORRY directly. The _complete flag joins these ways out:
 * whichever comes first sets it, and the others then leave the worry alone.
 */
#include "src/view/review/ReviewStateItemFlickDone.h"

#include "runtime/util/Log.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/view/review/ReviewStateListUpdating.h"
#include "src/view/review/ReviewView.h"
#include "src/view/review/ReviewWorryItem.h"

namespace frettle {

ReviewStateItemFlickDone::~ReviewStateItemFlickDone() = default;

void ReviewStateItemFlickDone::onEnter(IReviewState*) {
    send(SoundEvent::play(SoundEvent::FLICK_WORRY));
    auto item = context()->currentItem();
    // Kept so that onExit can still name the worry in its event; it stays null when no page is
    // centred, and onExit then sends nothing.
    _worry = item ? item->worry() : nullptr;
    auto message = asset()->part("flickedFeedback");
    stopMessage();
    message->setVisible(true);
    message->setAlpha(0);
    _complete = false;
    std::weak_ptr<rt::DisplayObject> weakMessage = message;
    // The whole message lasts 2.2 s: 0.5 s fading in, 1.2 s held as the delay of the second tween,
    // and 0.5 s fading out. Both tweens share _message, so stopMessage reaches whichever is
    // running.
    _message = rt::Tween::to(message, MESSAGE_FADE_SECONDS, {rt::Prop::alpha(1)},
                             {.ease = rt::Ease::cubicIn(), .onComplete = [this, weakMessage] {
                                  auto m = weakMessage.lock();
                                  if (!m) return;
                                  _message =
                                      rt::Tween::to(m, MESSAGE_FADE_SECONDS, {rt::Prop::alpha(0)},
                                                    {.ease = rt::Ease::cubicOut(),
                                                     .delay = MESSAGE_HOLD_SECONDS,
                                                     .onComplete =
                                                         [this] {
                                                             _message.reset();
                                                             finish();
                                                         },
                                                     // Long enough to read, motion or not.
                                                     .motion = rt::Motion::Essential});
                              }});
}

void ReviewStateItemFlickDone::stopMessage() {
    if (_message) _message->kill();
    _message.reset();
    if (asset()) rt::Tween::killTweensOf(asset()->part("flickedFeedback"));
}

void ReviewStateItemFlickDone::finish() {
    // Set before the page is removed, because a state change caused by the removal would reach
    // onExit, which must then find nothing left to do.
    _complete = true;
    if (ReviewView* view = context()) view->removeCurrentItem();
    if (asset()) asset()->part("flickedFeedback")->setVisible(false);
}

void ReviewStateItemFlickDone::onExit(IReviewState* newState) {
    if (_complete || !context() || newState == context()->stateListUpdating()) return;
    // Left before the message ended (the period ran out): the ball has gone all the same, so the
    // worry is let go without the page machinery, which the new state now owns.
    stopMessage();
    _complete = true;
    asset()->part("flickedFeedback")->setVisible(false);
    if (!_worry) return;
    context()->gaTrackItemAction(ReviewView::GA_CATEGORY, ReviewView::GA_FLICK,
                                 ReviewView::GA_WORRY);
    rt::log::debug("ReviewStateItemFlickDone left early; removing the flicked worry now");
    AppEvent remove(AppEvent::REMOVE_WORRY,
                    std::make_shared<const EventData>(EventData{{"worry", _worry}}), context());
    send(std::move(remove));
}

void ReviewStateItemFlickDone::onBack(const rt::Event*) {
    // Removal comes before closing, so a message cut short by back still takes the worry with it.
    if (!_complete) {
        stopMessage();
        finish();
    }
    if (ReviewView* view = context()) view->close();
}

void ReviewStateItemFlickDone::release() {
    stopMessage();
    _worry.reset();
    ReviewState::release();
}

}  // namespace frettle
