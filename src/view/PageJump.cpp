#include "src/view/PageJump.h"

namespace frettle {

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
