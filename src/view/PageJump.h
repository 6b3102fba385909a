#pragma once

#include <functional>
#include <memory>

#include "runtime/tween/Tween.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

// The page a paged list's fractional index stands on: the nearest, within 0 … pageCount − 1.
int nearestPage(double indexFloat, int pageCount);

// The jump of a paged list to the page of a pressed dot: its fractional index tweens there with
// a cubic ease-in-out while the interface is locked. A jump started during another takes over
// from wherever the list has got to and keeps the lock the first one took; the lock is given
// back once, when the last jump ends or is cancelled, so a second dot press never unlocks
// input under a running jump.
class PageJump {
public:
    static constexpr double SECONDS = 0.7;
    // Takes (false) and gives back (true) the owner's interface lock.
    using SetUIEnabled = std::function<void(bool enabled)>;

    explicit PageJump(SetUIEnabled setUIEnabled);
    // Stops a running jump without calling back; the owner cancels first to give back the lock.
    ~PageJump();
    PageJump(const PageJump&) = delete;
    PageJump& operator=(const PageJump&) = delete;

    // When it ends the list records its offset, so that the next drag starts from there.
    void start(const ScrollingListViewPtr& list, int index);
    // Stops a running jump where it is and gives back the lock.
    void cancel();
    // The page being jumped to; −1 when no jump runs.
    int target() const { return _target; }
    bool running() const { return _tween != nullptr; }

private:
    void finish();
    void giveBackLock();

    SetUIEnabled _setUIEnabled;
    std::weak_ptr<ScrollingListView> _list;
    rt::TweenPtr _tween;
    int _target = -1;
    bool _holdsLock = false;
};

}  // namespace frettle
