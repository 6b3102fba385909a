#pragma once

#include <memory>
#include <string>

#include "runtime/display/Bitmap.h"
#include "runtime/display/DisplayContainer.h"
#include "src/view/IScrollingListItem.h"

namespace frettle {

// The base list item: a container that keeps its entry, index, the list's window and the list.
// Subclasses build their content in init (after calling this one's). When the list caches its
// children, the item draws itself into one picture the first time it is shown and drops (or
// hides) its live children, so that scrolling moves one picture per item.
class ScrollingListItem : public rt::DisplayContainer, public IScrollingListItem {
public:
    static std::shared_ptr<ScrollingListItem> create();
    ~ScrollingListItem() override;

    void init(DispatcherPtr dispatcher, int index, const EventData& item,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override;
    rt::DisplayObjectPtr asVisualItem() override { return shared_from_this(); }
    // Frees the picture and forgets the dispatcher and the list.
    void release() override;

    // "[ ScrollingListItem at 3 ]".
    std::string toString() const;

    const DispatcherPtr& dispatcher() const { return _dispatcher; }
    const rt::Rect& displayRect() const { return _displayRect; }
    std::shared_ptr<ScrollingListView> owner() const { return _owner.lock(); }
    // The picture the item shows instead of its live children; null until drawn.
    const rt::BitmapPtr& cachedPicture() const { return _picture; }

    int index = -1;
    EventData item;

protected:
    ScrollingListItem() = default;
    void onStageChanged() override;
    // Draws the item into its picture and puts the picture in place of the live children.
    void cacheAsPicture(bool removeChildren, bool smoothing);
    // The designer's shadow, stretched to the width of `row` (a part of this item) and scaled
    // like `content`, added just below the row: the last row of a list casts it.
    rt::DisplayObjectPtr addShadowBelow(const rt::DisplayObject& row,
                                        const rt::DisplayObject& content,
                                        const std::string& shadowAsset);

    DispatcherPtr _dispatcher;
    rt::Rect _displayRect;
    std::weak_ptr<ScrollingListView> _owner;

private:
    rt::BitmapPtr _picture;
    bool _shownOnce = false;
};

}  // namespace frettle
