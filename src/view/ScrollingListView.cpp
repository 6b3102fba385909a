/*
 * Turns data entries into items, places them along one axis and moves them as the scroll value
 * changes. create constructs the list and then calls build, which settles the spacing, makes the
 * items and sets scroll 0. Drags, throws, index changes and a leading list all end in setScroll,
 * which places each item, passes the index on to slave lists and then signals listeners. Listeners
 * may call back into the list or release it, so methods that signal hold a shared pointer to it
 * and check _released afterwards.
 */
#include "src/view/ScrollingListView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "runtime/display/Stage.h"
#include "runtime/tween/Ease.h"
#include "runtime/util/Log.h"

namespace frettle {

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}

// Plays the throw frame by frame without moving anything, so that startThrow knows the end and the
// duration beforehand. Friction applies before each move: a velocity of 10 takes 64 steps, covers
// about 131.6 pixels and lasts about 1.07 s. A velocity of 0.1 or less takes no step.
ScrollingListView::ThrowRun ScrollingListView::simulateThrow(double from, double velocity,
                                                             double markedOffset, double spacing,
                                                             bool limitToAdjacent) {
    ThrowRun run{from, 0, 0};
    double v = velocity;
    while (std::abs(v) > THROW_STOP_VELOCITY) {
        v *= THROW_FRICTION;
        run.position += v;
        run.duration += THROW_STEP_SECONDS;
        ++run.steps;
        // Checked after the move, so the run ends somewhat beyond one spacing, by up to the last
        // step.
        if (limitToAdjacent && std::abs(run.position - markedOffset) > spacing) {
            run.duration += ADJACENT_SETTLE_SECONDS;
            break;
        }
    }
    return run;
}

std::shared_ptr<ScrollingListView> ScrollingListView::create(DispatcherPtr dispatcher,
                                                             ScrollingListItemClass itemClass,
                                                             rt::Rect scrollRect,
                                                             ScrollingListOptions options) {
    struct Made final : ScrollingListView {
        Made(DispatcherPtr d, ScrollingListItemClass c, rt::Rect r, ScrollingListOptions o)
            : ScrollingListView(std::move(d), std::move(c), r, std::move(o)) {}
    };
    // Copied before options is moved away, because build needs it once the list is owned.
    std::optional<double> spacing = options.spacing;
    auto list = std::make_shared<Made>(std::move(dispatcher), std::move(itemClass), scrollRect,
                                       std::move(options));
    list->build(spacing);
    return list;
}

ScrollingListView::ScrollingListView(DispatcherPtr dispatcher, ScrollingListItemClass itemClass,
                                     rt::Rect scrollRect, ScrollingListOptions options)
    : removeCachedChildren(options.removeCachedChildren),
      smoothCachedChildren(options.smoothCachedChildren), _dispatcher(std::move(dispatcher)),
      _itemClass(std::move(itemClass)), _items(std::move(options.items)), _axis(options.axis),
      _scrollRect(scrollRect), _snap(options.snap),
      _cacheChildrenAsBitmaps(options.cacheChildrenAsBitmaps) {
    setName("ScrollingListView");
    if (!_scrollRect.isFinite() || _scrollRect.width < 0 || _scrollRect.height < 0) {
        rt::log::debug(
            "ScrollingListView: unusable scroll window ({}, {}, {}, {}); using an empty one",
            _scrollRect.x, _scrollRect.y, _scrollRect.width, _scrollRect.height);
        _scrollRect = {};
    }
    setScrollRect(_scrollRect);
    setMouseEnabled(false);
    _itemHolder = rt::DisplayContainer::create("itemHolder");
    _itemHolder->setMouseEnabled(false);
    if (options.offset) _itemHolder->setPosition(options.offset->x, options.offset->y);
}

ScrollingListView::~ScrollingListView() {
    // Items cannot be released here: taking them out of the tree announces it up to this list,
    // which is already going. Owners call release().
    if (_throwTween) _throwTween->kill();
    if (!_released && !_children.empty())
        rt::log::debug("ScrollingListView dropped without release; {} items not released",
                       _children.size());
}

// Needs a shared_ptr that already owns the list, so it cannot be used in the constructor or
// destructor.
std::shared_ptr<ScrollingListView> ScrollingListView::self() {
    return std::static_pointer_cast<ScrollingListView>(shared_from_this());
}

void ScrollingListView::build(std::optional<double> spacing) {
    // Not in the constructor: adding a child announces it up the parent chain, which needs
    // this list to be owned already.
    addChild(_itemHolder);
    if (spacing && !(std::isfinite(*spacing) && *spacing >= 0)) {
        rt::log::debug("ScrollingListView: spacing {} is unusable; measuring an item instead",
                       *spacing);
        spacing.reset();
    }
    // Has to be settled before buildItems, which places the items by it. A given 0 is kept and
    // means that each item takes its own size.
    _spacing = spacing ? *spacing : measureSpacing();
    buildItems();
}

// Without entries the probe is made from an empty entry, so the default class alone decides the
// size.
double ScrollingListView::measureSpacing() {
    EventData entry;
    if (!_items || _items->empty())
        rt::log::warn("WARNING ScrollingListView.getSpacing - items list empty");
    else
        entry = _items->front();
    if (!entry.has(ITEM_CLASS) && !_itemClass) {
        rt::log::debug("ScrollingListView: no item class to measure; items take their own size");
        return 0;
    }
    // The probe is never shown: it is made, measured and released before any real item.
    ScrollingListItemPtr probe = makeItem(entry, -1);
    double size = extentOf(*probe->asVisualItem());
    probe->release();
    return size;
}

// An entry's own class wins over the list's default. The result refers into the entry or the list,
// so it is good only as long as they are.
const ScrollingListItemClass& ScrollingListView::classFor(const EventData& entry, int index) const {
    if (entry.has(ITEM_CLASS)) {
        try {
            const auto& own = entry.get<ScrollingListItemClass>(ITEM_CLASS);
            if (!own)
                throw std::logic_error("ScrollingListView: entry " + std::to_string(index) +
                                       " names item class '" + own.name + "' that makes nothing");
            return own;
        } catch (const EventDataError&) {
            throw std::logic_error("ScrollingListView: the itemClass of entry " +
                                   std::to_string(index) + " is not a list item class");
        }
    }
    if (!_itemClass)
        throw std::logic_error("ScrollingListView: entry " + std::to_string(index) +
                               " names no item class and the list has no default");
    return _itemClass;
}

ScrollingListItemPtr ScrollingListView::makeItem(const EventData& entry, int index) {
    const ScrollingListItemClass& cls = classFor(entry, index);
    ScrollingListItemPtr item = cls.make();
    if (!item || !item->asVisualItem())
        throw std::logic_error("ScrollingListView: item class '" + cls.name +
                               "' does not make a list item with a visual item");
    // Comes before the item joins the holder: ScrollingListItem looks up its list as soon as it
    // reaches a stage, and the list is stored by init.
    item->init(_dispatcher, index, entry, _scrollRect, self());
    return item;
}

void ScrollingListView::releaseItems() {
    // Moved out first, so that an item calling back into the list during its release finds it
    // empty.
    auto items = std::move(_children);
    _children.clear();
    _childOffsets.clear();
    for (auto& item : items) {
        item->release();
        // The item may have left the holder during its own release, so the parent is checked
        // first.
        if (auto visual = item->asVisualItem(); visual && visual->parent() == _itemHolder.get())
            _itemHolder->removeChild(visual.get());
    }
}

void ScrollingListView::buildItems() {
    releaseItems();
    if (_items) {
        for (std::size_t i = 0; i < _items->size(); ++i) {
            ScrollingListItemPtr item = makeItem((*_items)[i], static_cast<int>(i));
            _children.push_back(item);
            _itemHolder->addChild(item->asVisualItem());
        }
        // New rows all start out visible, so the next showRowsNearWindow must consider every one
        // of them for hiding.
        _nearFirst = 0;
        _nearLast = length() - 1;
        double next = 0;
        // With spacing 50 the offsets are 0, 50, 100. With spacing 0 and items of 30, 40 and 20
        // they are 0, 30, 70.
        for (std::size_t i = 0; i < _children.size(); ++i) {
            if (_spacing > 0) {
                _childOffsets.push_back(static_cast<double>(i) * _spacing);
            } else {
                _childOffsets.push_back(next);
                next += extentOf(*_children[i]->asVisualItem());
            }
        }
    }
    setScroll(0);
}

void ScrollingListView::reset(std::vector<EventData> items, bool restoreIndex) {
    if (_released) {
        rt::log::debug("ScrollingListView: reset after release ignored");
        return;
    }
    auto keep = shared_from_this();
    if (_throwing) {
        rt::log::debug("ScrollingListView: reset during a throw; the throw stops");
        stopThrow();
    }
    // Read before the rebuild, which sets the scroll to 0.
    int previousIndex = scrollIndex();
    _items = std::move(items);
    buildItems();
    // The rebuild can signal a scroll change, and a listener may release the list in response.
    if (_released) return;
    // scrollIndex is never −1, so the index is signalled again even if it comes out the same;
    // likewise a list back at scroll 0 signals its scroll.
    _scroll = -1;
    _lastScrollIndex = -1;
    // Going from index 7 to 5 entries gives 4. For an empty list the inner min gives −1, which the
    // outer max turns into 0.
    if (restoreIndex && _spacing > 0)
        setScrollIndexFloat(std::max(0, std::min(previousIndex, length() - 1)));
    else
        setScroll(0);
}

// Places the items even when the value is unchanged, which is how freshly built ones get their
// positions; only the signals depend on a change. The value is not clamped, so a drag can pull the
// list past its ends until a throw brings it back. Without an item list nothing happens.
void ScrollingListView::setScroll(double value) {
    if (!_items) return;
    if (!std::isfinite(value)) {
        rt::log::debug("ScrollingListView: scroll {} ignored", value);
        return;
    }
    auto keep = shared_from_this();
    for (std::size_t i = 0; i < _children.size(); ++i) {
        auto visual = _children[i]->asVisualItem();
        if (_axis == Axis::Y)
            visual->setY(value + _childOffsets[i]);
        else
            visual->setX(value + _childOffsets[i]);
    }
    if (!_slaveLists.empty() && !_drivingSlaves) {
        // A slave that leads back here must not set this list again.
        _drivingSlaves = true;
        // Slaves follow the index, not the pixels: at scroll −250 with spacing 100 the index is
        // 2.5, which puts a slave with spacing 40 at −100.
        double index = _spacing > 0 ? -value / _spacing : NaN;
        // Works on a copy, because a slave's listeners may add another slave to this list
        // meanwhile.
        auto slaves = _slaveLists;
        for (auto& w : slaves)
            if (auto slave = w.lock(); slave && std::isfinite(index))
                slave->setScrollIndexFloat(index);
        _drivingSlaves = false;
        std::erase_if(_slaveLists, [](const auto& w) { return w.expired(); });
    }
    if (value != _scroll) {
        _scroll = value;
        scrollSignal.dispatch(value);
        if (_released) return;
    }
    // Uses _scroll, not value, so if a scroll listener has moved the list again, the index belongs
    // to the newer position and is not signalled twice.
    int index = scrollIndex();
    if (index != _lastScrollIndex) {
        _lastScrollIndex = index;
        scrollIndexSignal.dispatch(index);
    }
}

// With spacing 50, a window of 200 and scroll −120, the window covers 120 to 320, rows 2 to 6, so
// rows 1 to 7 show if the list has that many. reveal gets every shown row on every call, so it has
// to cope with rows it has already filled.
void ScrollingListView::showRowsNearWindow(const std::function<void(int index)>& reveal) {
    int count = length();
    if (count == 0) return;
    int first = 0, last = count - 1;
    if (_spacing > 0) {
        double top = -_scroll;
        double extent = _axis == Axis::Y ? _scrollRect.height : _scrollRect.width;
        first = std::max(0, static_cast<int>(std::floor(top / _spacing)) - 1);
        last = std::min(count - 1, static_cast<int>(std::floor((top + extent) / _spacing)) + 1);
    }
    // Only rows left showing by the last call can need hiding, which spares a pass over the whole
    // list.
    for (int i = std::max(0, _nearFirst); i <= std::min(_nearLast, count - 1); ++i)
        if (i < first || i > last) _children[i]->asVisualItem()->setVisible(false);
    for (int i = first; i <= last; ++i) {
        // Before the row becomes visible, so that it appears with its content.
        reveal(i);
        _children[i]->asVisualItem()->setVisible(true);
    }
    _nearFirst = first;
    _nearLast = last;
}

double ScrollingListView::scrollIndexFloat() const {
    return _spacing > 0 ? -_scroll / _spacing : NaN;
}

// With spacing 0 a finite index leads to scroll 0, the start of the list.
void ScrollingListView::setScrollIndexFloat(double index) { setScroll(-index * _spacing); }

int ScrollingListView::scrollIndex() const {
    if (_spacing <= 0 || _children.empty()) return 0;
    double f = std::floor(scrollIndexFloat());
    if (!std::isfinite(f)) return 0;
    // Index 2.9 is item 2, and a list pulled before its start stays at 0. Clamping comes before
    // the cast, so the value fits an int.
    return static_cast<int>(std::clamp(f, 0.0, static_cast<double>(length() - 1)));
}

// With a fixed spacing the last item counts as a full spacing. Otherwise it is the last offset
// plus that item's size, such as 70 + 20 = 90.
double ScrollingListView::contentSize() const {
    if (_children.empty()) return 0;
    if (_spacing > 0) return static_cast<double>(_children.size()) * _spacing;
    return _childOffsets.back() + extentOf(*_children.back()->asVisualItem());
}

double ScrollingListView::extentOf(const rt::DisplayObject& item) const {
    return _axis == Axis::Y ? item.height() : item.width();
}

double ScrollingListView::windowExtent() const {
    return _axis == Axis::Y ? _scrollRect.height : _scrollRect.width;
}

bool ScrollingListView::scrollingRequired() const { return contentSize() > windowExtent(); }

bool ScrollingListView::scrollDisabled() const {
    return disableScrollIfItemsFit && !scrollingRequired();
}

double ScrollingListView::childOffset(int index) const {
    if (index < 0 || index >= static_cast<int>(_childOffsets.size())) return NaN;
    return _childOffsets[static_cast<std::size_t>(index)];
}

ScrollingListItemPtr ScrollingListView::getChildItem(int index) const {
    if (index < 0 || index >= length()) return nullptr;
    return _children[static_cast<std::size_t>(index)];
}

int ScrollingListView::getChildItemIndex(const IScrollingListItem* item) const {
    for (std::size_t i = 0; i < _children.size(); ++i)
        if (_children[i].get() == item) return static_cast<int>(i);
    return -1;
}

int ScrollingListView::indexOfVisualItem(const rt::DisplayObject* visual) const {
    for (std::size_t i = 0; i < _children.size(); ++i)
        if (_children[i]->asVisualItem().get() == visual) return static_cast<int>(i);
    return -1;
}

void ScrollingListView::markOffset() {
    if (scrollDisabled()) return;
    _markedOffset = _scroll;
}

void ScrollingListView::applyDelta(rt::Point delta) {
    if (scrollDisabled()) return;
    // The delta counts from the mark, not from the previous move: marked at −100, deltas of 10 and
    // then 25 give −90 and then −75.
    setScroll(_markedOffset + (_axis == Axis::Y ? delta.y : delta.x));
}

// The simulated end is snapped, then clamped, and a single tween runs there. A call after release,
// or with a velocity that is not finite, returns without calling completeCallback and leaves a
// running throw alone.
void ScrollingListView::startThrow(rt::Point velocity, Callback completeCallback) {
    if (_released) {
        rt::log::debug("ScrollingListView: startThrow after release ignored");
        return;
    }
    if (scrollDisabled()) {
        if (completeCallback) completeCallback();
        return;
    }
    double v = _axis == Axis::Y ? velocity.y : velocity.x;
    if (!std::isfinite(v)) {
        rt::log::warn("Waring ignored startThrow with invalid velocity {}", v);
        return;
    }
    ThrowRun run = simulateThrow(_scroll, v, _markedOffset, _spacing, limitThrowToAdjacentItem);
    // A velocity of 0 simulates no time at all, yet the list still needs a moment to glide to the
    // nearest item.
    double duration = std::max(run.duration, THROW_MIN_SECONDS);
    double target = run.position;
    if (_snap) {
        // A variable-spaced list must have been created with snap off before it can be thrown.
        if (_spacing == 0)
            throw std::logic_error("Snapping for variable spaced lists not implemented yet");
        // With spacing 100, −260 goes to −300, while the half −250 goes to −200, towards the
        // start.
        target = std::floor(target / _spacing + 0.5) * _spacing;
    }
    // Content of 1000 in a window of 300 allows −700 to 0. Content of 200 gives a lower limit of
    // 100, and the outer min then keeps the list at 0. As this follows snapping, the far end may
    // rest between two items.
    target = std::min(0.0, std::max(windowExtent() - contentSize(), target));

    // Must come before the new callback is stored, since it clears _completeCallback; an earlier
    // throw's callback is dropped here.
    stopThrow();
    _throwing = true;
    _completeCallback = std::move(completeCallback);
    std::weak_ptr<ScrollingListView> weak = self();
    _throwTween =
        rt::Tween::to(self(), duration,
                      {rt::Prop::of<ScrollingListView>("scroll", &ScrollingListView::scroll,
                                                       &ScrollingListView::setScroll, target)},
                      {.ease = rt::Ease::quintOut(), .onComplete = [weak] {
                           auto list = weak.lock();
                           if (!list) return;
                           list->_throwing = false;
                           list->_throwTween.reset();
                           // State is cleared and the callback moved out before it is called, so
                           // it can start another throw without that throw's state being wiped.
                           Callback done = std::move(list->_completeCallback);
                           list->_completeCallback = nullptr;
                           if (done) done();
                       }});
}

void ScrollingListView::stopThrow() {
    if (_throwTween) {
        _throwTween->kill();
        _throwTween.reset();
    }
    _throwing = false;
    _completeCallback = nullptr;
}

// The slave is held weakly, so its owner must keep it alive. It does not move now but at this
// list's next setScroll.
void ScrollingListView::addSlaveList(const std::shared_ptr<ScrollingListView>& list) {
    if (!list || list.get() == this) {
        rt::log::debug("ScrollingListView: a list cannot follow {}", list ? "itself" : "nothing");
        return;
    }
    if (_spacing <= 0)
        rt::log::debug(
            "ScrollingListView: a variable-spaced list has no index for slaves to follow");
    for (auto& w : _slaveLists)
        if (w.lock() == list) return;
    _slaveLists.push_back(list);
}

ScrollingListItemPtr ScrollingListView::getItemUnderMouse() const {
    const rt::Stage* s = stage();
    if (!s) return nullptr;
    rt::Point p = s->pointerPosition();
    // Items scrolled out of the window are not under the finger even when their boxes are.
    if (!getBounds(nullptr).contains(p.x, p.y)) return nullptr;
    for (const auto& item : _children)
        if (item->asVisualItem()->getBounds(nullptr).contains(p.x, p.y)) return item;
    return nullptr;
}

void ScrollingListView::release() {
    if (_released) return;
    // Leaving the parent may drop the last other reference to the list.
    auto keep = shared_from_this();
    // Set first, so a nested release returns at once and a reset or throw started meanwhile is
    // ignored.
    _released = true;
    scrollSignal.removeAll();
    scrollIndexSignal.removeAll();
    stopThrow();
    // stopThrow knows only the list's own throw; other tweens, such as a PageJump on the index,
    // are ended here.
    rt::Tween::killTweensOf(this);
    releaseItems();
    _items.reset();
    _slaveLists.clear();
    removeFromParent();
}

}  // namespace frettle
