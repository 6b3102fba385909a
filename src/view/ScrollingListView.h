#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/geom/Geometry.h"
#include "runtime/signal/Signal.h"
#include "runtime/tween/Tween.h"
#include "src/controller/GestureController.h"
#include "src/core/AppComponent.h"
#include "src/event/EventData.h"
#include "src/view/IScrollingListItem.h"

namespace frettle {

struct ScrollingListOptions {
    Axis axis = Axis::Y;
    // Distance between item starts. None: "auto", the size of one item made from the first
    // entry; 0: each item takes its own size (no snapping then).
    std::optional<double> spacing;
    // Where the item holder sits inside the window.
    std::optional<rt::Point> offset;
    // None: no item list yet (scrolling does nothing until reset).
    std::optional<std::vector<EventData>> items;
    bool cacheChildrenAsBitmaps = true;
    bool snap = true;
    bool removeCachedChildren = true;
    bool smoothCachedChildren = false;
};

// The one list component: one item per data entry along one axis, moved together by a single
// scroll value (0 at the start, more negative further along), with an inertial throw that may
// snap to whole items. Only what lies inside the scroll window shows and takes presses. It
// does not listen to touches: the owner feeds it the drag of a GestureController —
//
//     START: list->markOffset(); list->stopThrow();
//     MOVE:  list->applyDelta(e.delta);
//     END:   list->applyDelta(e.delta); list->startThrow(e.velocity, done);
//     TAP:   if (auto row = list->getItemUnderMouse()) ...
class ScrollingListView : public rt::DisplayContainer {
public:
    using Callback = std::function<void()>;

    // The field of a data entry that names the entry's own item class.
    static inline const std::string ITEM_CLASS = "itemClass";

    // Throw physics: the velocity is pixels per 1/60-second frame, losing 7 % each frame until
    // it drops to 0.1; a throw lasts at least 0.1 s; one cut short at the adjacent item gets
    // 0.2 s more to settle.
    static constexpr double THROW_FRICTION = 0.93;
    static constexpr double THROW_STOP_VELOCITY = 0.1;
    static constexpr double THROW_STEP_SECONDS = 0.016666667;
    static constexpr double THROW_MIN_SECONDS = 0.1;
    static constexpr double ADJACENT_SETTLE_SECONDS = 0.2;

    // Where a throw's run ends before snapping and clamping, and how long it lasts.
    struct ThrowRun {
        double position = 0;
        double duration = 0;  // seconds, before the 0.1 s minimum
        int steps = 0;
    };
    // `markedOffset` and `spacing` matter only with `limitToAdjacent`.
    static ThrowRun simulateThrow(double from, double velocity, double markedOffset, double spacing,
                                  bool limitToAdjacent);

    // `itemClass` may be empty when every entry names its own.
    static std::shared_ptr<ScrollingListView> create(DispatcherPtr dispatcher,
                                                     ScrollingListItemClass itemClass,
                                                     rt::Rect scrollRect,
                                                     ScrollingListOptions options = {});
    ~ScrollingListView() override;

    // Rebuilds the items from new entries. With `restoreIndex` and a fixed spacing the list
    // returns to the previous index (at most the last item); otherwise to the start.
    void reset(std::vector<EventData> items, bool restoreIndex = true);

    double scroll() const { return _scroll; }
    void setScroll(double value);
    // −scroll ÷ spacing; not a number for a variable-spaced list.
    double scrollIndexFloat() const;
    void setScrollIndexFloat(double index);
    // The whole item at the scroll, within 0 … length − 1 (0 for a variable-spaced list).
    int scrollIndex() const;
    double contentSize() const;
    bool scrollingRequired() const;
    int length() const { return static_cast<int>(_children.size()); }
    int itemsLength() const { return _items ? static_cast<int>(_items->size()) : 0; }
    bool throwing() const { return _throwing; }
    bool cacheChildrenAsBitmaps() const { return _cacheChildrenAsBitmaps; }
    const rt::DisplayContainerPtr& itemHolder() const { return _itemHolder; }
    Axis axis() const { return _axis; }
    double spacing() const { return _spacing; }
    bool snap() const { return _snap; }
    const rt::Rect& scrollWindow() const { return _scrollRect; }
    double markedOffset() const { return _markedOffset; }
    // Where the item starts along the axis at scroll 0; not a number out of range.
    double childOffset(int index) const;

    ScrollingListItemPtr getChildItem(int index) const;
    int getChildItemIndex(const IScrollingListItem* item) const;
    // The index of the item whose visual item this is; −1 if none.
    int indexOfVisualItem(const rt::DisplayObject* visual) const;

    // The drag protocol. Both do nothing when scrolling is disabled because the items fit.
    void markOffset();
    void applyDelta(rt::Point delta);
    // Runs the throw for the gesture's velocity; `completeCallback` is called once when it
    // ends (at once when scrolling is disabled because the items fit), never after stopThrow.
    void startThrow(rt::Point velocity, Callback completeCallback = {});
    // Stops a running throw where it is, without its callback.
    void stopThrow();

    // For rows that build their content late: shows only the rows from one before the window to
    // one past it, so a row is ready before it slides in, hides the others, and hands the index
    // of each shown row to `reveal`. With no fixed spacing every row shows.
    void showRowsNearWindow(const std::function<void(int index)>& reveal);

    // From now on `list` follows this list's index whenever this list's scroll is set.
    void addSlaveList(const std::shared_ptr<ScrollingListView>& list);

    // The first item, in list order, whose bounding box holds the pointer inside the window.
    ScrollingListItemPtr getItemUnderMouse() const;

    // Clears the signals, stops a throw, releases and drops the items, forgets the entries and
    // the slaves, and takes the list off its parent. A list dropped without it frees its items
    // without releasing them.
    void release();
    bool released() const { return _released; }

    // A throw's run ends as soon as it passes one spacing from where the drag started.
    bool limitThrowToAdjacentItem = false;
    // No dragging or throwing while all the content fits in the window.
    bool disableScrollIfItemsFit = false;
    // After caching, an item drops its live children (otherwise only hides them).
    bool removeCachedChildren = true;
    // Cached pictures are drawn with smoothing.
    bool smoothCachedChildren = false;

    rt::Signal<double> scrollSignal;
    rt::Signal<int> scrollIndexSignal;

protected:
    ScrollingListView(DispatcherPtr dispatcher, ScrollingListItemClass itemClass,
                      rt::Rect scrollRect, ScrollingListOptions options);

private:
    void build(std::optional<double> spacing);
    void buildItems();
    void releaseItems();
    double measureSpacing();
    const ScrollingListItemClass& classFor(const EventData& entry, int index) const;
    ScrollingListItemPtr makeItem(const EventData& entry, int index);
    double extentOf(const rt::DisplayObject& item) const;
    double windowExtent() const;
    bool scrollDisabled() const;
    std::shared_ptr<ScrollingListView> self();

    DispatcherPtr _dispatcher;
    ScrollingListItemClass _itemClass;
    std::optional<std::vector<EventData>> _items;
    std::vector<ScrollingListItemPtr> _children;
    std::vector<double> _childOffsets;  // by item index
    Axis _axis;
    double _spacing = 0;
    // The rows showRowsNearWindow left showing; every row after a rebuild.
    int _nearFirst = 0, _nearLast = -1;
    double _scroll = 0;
    rt::Rect _scrollRect;
    double _markedOffset = 0;
    bool _throwing = false;
    bool _snap;
    int _lastScrollIndex = -1;
    std::vector<std::weak_ptr<ScrollingListView>> _slaveLists;
    bool _cacheChildrenAsBitmaps;
    rt::DisplayContainerPtr _itemHolder;
    rt::TweenPtr _throwTween;
    Callback _completeCallback;
    bool _drivingSlaves = false;
    bool _released = false;
};

using ScrollingListViewPtr = std::shared_ptr<ScrollingListView>;

}  // namespace frettle
