/*
 * Tweens a paged list to a page while holding the owner's interface lock, which start takes only
 * if it is not held yet and which cancel and the tween's completion both return through
 * giveBackLock.
 */
#include "src/view/PageJump.h"

#include <algorithm>
#include <cmath>

namespace frettle {

int nearestPage(double indexFloat, int pageCount) {
    if (!std::isfinite(indexFloat) || pageCount < 1) return 0;
    // Halves round up: 1.5 gives page 2. With 3 pages, 2.7 rounds to 3 and is clamped to 2, still
    // as a double, so a huge index cannot overflow the int.
    return static_cast<int>(
        std::clamp(std::floor(indexFloat + 0.5), 0.0, static_cast<double>(pageCount - 1)));
}

PageJump::PageJump(SetUIEnabled setUIEnabled) : _setUIEnabled(std::move(setUIEnabled)) {}

PageJump::~PageJump() {
    if (_tween) _tween->kill();
}

void PageJump::start(const ScrollingListViewPtr& list, int index) {
    if (!list) return;
    if (_tween) _tween->kill();
    _tween.reset();
    list->stopThrow();
    _list = list;
    _target = index;
    if (!_holdsLock) {
        _holdsLock = true;
        _setUIEnabled(false);
    }
    _tween = rt::Tween::to(
        list, SECONDS,
        {rt::Prop::of("scrollIndexFloat", &ScrollingListView::scrollIndexFloat,
                      &ScrollingListView::setScrollIndexFloat, static_cast<double>(index))},
        {.ease = rt::Ease::cubicInOut(), .onComplete = [this] { finish(); }});
}

void PageJump::cancel() {
    if (_tween) _tween->kill();
    _tween.reset();
    _target = -1;
    giveBackLock();
}

void PageJump::finish() {
    _tween.reset();
    _target = -1;
    giveBackLock();
    if (auto list = _list.lock()) list->markOffset();
}

void PageJump::giveBackLock() {
    if (!_holdsLock) return;
    _holdsLock = false;
    _setUIEnabled(true);
}

}  // namespace frettle
