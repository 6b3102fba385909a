#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "runtime/display/DisplayObject.h"
#include "runtime/geom/Geometry.h"
#include "src/core/AppComponent.h"
#include "src/event/EventData.h"

namespace frettle {

class ScrollingListView;

// One row or page of a ScrollingListView. The list makes it from an item class, calls init
// once, shows asVisualItem() in its item holder and calls release() before dropping it.
// `index` is −1 for the probe that measures "auto" spacing: such an item is never shown and
// must not act as a real row (no tracking, no listeners on shared state).
class IScrollingListItem {
public:
    virtual ~IScrollingListItem() = default;
    virtual void init(DispatcherPtr dispatcher, int index, const EventData& item,
                      const rt::Rect& displayRect,
                      const std::shared_ptr<ScrollingListView>& owner) = 0;
    virtual rt::DisplayObjectPtr asVisualItem() = 0;
    virtual void release() = 0;
};

using ScrollingListItemPtr = std::shared_ptr<IScrollingListItem>;

// "An item class": what a list makes its items from — a name for messages and a factory. A
// data entry may name its own class in its "itemClass" field, overriding the list's default.
//
//     auto list = ScrollingListView::create(dispatcher,
//     ScrollingListItemClass::of<HistoryRow>("HistoryRow"), ...); EventData page{{"itemClass",
//     ScrollingListItemClass::of<HelpPage01>("HelpPage01")}};
struct ScrollingListItemClass {
    using Factory = std::function<ScrollingListItemPtr()>;
    std::string name;
    Factory make;

    explicit operator bool() const { return static_cast<bool>(make); }

    // The class T, default-constructed (its constructor may be protected). T must be a list item
    // and a display item, as ScrollingListItem is.
    template <class T>
    static ScrollingListItemClass of(std::string name) {
        static_assert(std::is_base_of_v<IScrollingListItem, T>, "an item class makes list items");
        static_assert(std::is_base_of_v<rt::DisplayObject, T>, "a list item is a display item");
        return {std::move(name), [] {
                    struct Made final : T {
                        Made() = default;
                    };
                    return std::static_pointer_cast<IScrollingListItem>(std::make_shared<Made>());
                }};
    }
};

}  // namespace frettle
