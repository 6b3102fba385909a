/*
 * After a removal, the list that arrives is compared with a copy taken on entry, and the first
 * index where they differ names the worry whose page moves into the gap. One tween slides that
 * page while a second, delayed one unfolds it; the end of the second leads to finish(), which
 * rebuilds the row and lets the view choose a state. Answers that fit no removal go to the same
 * end through finishSoon(), and a timer started on entry covers silence.
 */
#include "src/view/review/ReviewStateListUpdating.h"

#include "runtime/Runtime.h"
#include "runtime/util/Log.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/view/review/ReviewView.h"
#include "src/view/review/ReviewWorryItem.h"

namespace frettle {

ReviewStateListUpdating::~ReviewStateListUpdating() = default;

// ReviewView::removeCurrentItem() enters this state before it sends the removal, so the copy still
// holds the removed worry.
void ReviewStateListUpdating::onEnter(IReviewState*) {
    _worries = context()->worries();
    auto& timers = rt::Runtime::current().timers();
    _giveUp = rt::ScopedTimer(timers, timers.setTimeout(GIVE_UP_MS, [this] {
        rt::log::debug("ReviewStateListUpdating: the worry list did not "
                       "change after the removal; rebuilding the pages");
        finish();
    }));
}

void ReviewStateListUpdating::onExit(IReviewState*) { stop(); }

// Can run repeatedly, since it leaves the handles empty: finish() calls it, and the state change
// that follows calls it again through onExit().
void ReviewStateListUpdating::stop() {
    _giveUp.cancel();
    _soon.cancel();
    if (_tween) _tween->kill();
    if (_openTween) _openTween->kill();
    _tween.reset();
    _openTween.reset();
}

void ReviewStateListUpdating::onWorryListUpdated(const AppEvent& event) {
    const EventData* data = event.data();
    if (!data || !data->has("worries")) return;
    const auto& worries = data->get<WorryList::SnapshotPtr>("worries")->worries();
    // Only the first answer to the removal moves the pages.
    if (_tween || _soon.pending()) return;
    _giveUp.cancel();
    if (worries.size() > _worries.size()) {
        rt::log::debug("ReviewStateListUpdating: Unimplemented (the list grew while a worry was "
                       "being removed); rebuilding the pages");
        finishSoon();
        return;
    }
    if (worries.size() == _worries.size()) {
        rt::log::debug("REviewStateListUpdating Error: worry items different to expected");
        finishSoon();
        return;
    }
    // Empty: the screen shows its no-worries panel next.
    if (worries.empty()) return;
    // From A, B, C to A, C the ids first differ at 1, so C slides in. From A, B, C to A, B the new
    // list runs out at 2, which equals its size, so B, the last one, is taken.
    std::size_t changed = _worries.size();
    for (std::size_t i = 0; i < _worries.size(); ++i) {
        if (i >= worries.size() || worries[i]->id() != _worries[i]->id()) {
            changed = i;
            break;
        }
    }
    if (changed == _worries.size()) {
        rt::log::debug("Could not find changedIndex for removed item");
        finishSoon();
        return;
    }
    // The last worry went: its left neighbour comes in instead.
    slideIn(changed < worries.size() ? worries[changed] : worries.back());
}

// The page is looked up by id because the row still contains the removed worry's page, so
// positions in the new list don't match positions in the row.
void ReviewStateListUpdating::slideIn(const WorryPtr& worry) {
    const auto& list = context()->worriesListView();
    std::shared_ptr<ReviewWorryItem> page;
    for (int i = 0; list && i < list->length() && !page; ++i) {
        auto item = std::dynamic_pointer_cast<ReviewWorryItem>(list->getChildItem(i));
        if (item && item->worry() && item->worry()->id() == worry->id()) page = item;
    }
    if (!page) {
        rt::log::debug("ReviewStateListUpdating found no page for the next worry");
        finishSoon();
        return;
    }
    page->prepare();
    auto target = std::static_pointer_cast<rt::DisplayObject>(page);
    std::weak_ptr<ReviewWorryItem> weakPage = page;
    _tween = rt::Tween::to(target, SLIDE_SECONDS, {rt::Prop::x(0)}, {.ease = rt::Ease::cubicOut()});
    // The delay of 0.3 s plus 0.3 s of unfolding ends with the 0.6 s slide, so this tween's
    // completion closes the whole move. If the page has gone, the getter answers 1, the target
    // value.
    _openTween = rt::Tween::to(
        target, UNFOLD_SECONDS,
        {rt::Prop::custom(
            "openedness",
            [weakPage] {
                auto p = weakPage.lock();
                return p && p->paperController() ? p->paperController()->openedness() : 1.0;
            },
            [weakPage](double v) {
                if (auto p = weakPage.lock(); p && p->paperController())
                    p->paperController()->setOpenedness(v);
            },
            1)},
        {.ease = rt::Ease::cubicIn(), .delay = UNFOLD_DELAY_SECONDS, .onComplete = [this] {
             // Dropped first, so that the stop() inside finish() does not kill the tween whose
             // callback is running.
             _openTween.reset();
             finish();
         }});
    send(SoundEvent::play(SoundEvent::PAPER_UNFOLDING, {.delay = UNFOLD_SOUND_DELAY_MS}));
}

// Calling finish() straight from the update handler would rebuild the row from the view's old list
// and bring the removed page back.
void ReviewStateListUpdating::finishSoon() {
    auto& timers = rt::Runtime::current().timers();
    _soon = rt::ScopedTimer(timers, timers.setTimeout(0, [this] { finish(); }));
}

void ReviewStateListUpdating::finish() {
    stop();
    ReviewView* view = context();
    if (!view) return;
    // The rebuild comes first because chooseState() asks the centred page whether it is scrunched.
    view->resetWorriesListItems();
    view->chooseState();
}

void ReviewStateListUpdating::onBack(const rt::Event*) {
    // The flight is over and the removal asked for: nothing is lost by leaving now.
    if (ReviewView* view = context()) view->close();
}

void ReviewStateListUpdating::release() {
    stop();
    _worries.clear();
    ReviewState::release();
}

}  // namespace frettle
