/*
 * Keeps what a list hands to one of its rows and can swap the row's live children for a single
 * drawn picture. init stores the data and the owning list, and the first arrival on a stage asks
 * that list whether to cache. So init has to run before the item is added to a tree that is on
 * stage.
 */
#include "src/view/ScrollingListItem.h"

#include <cmath>
#include <utility>
#include <vector>

#include "runtime/render/Renderer.h"
#include "runtime/util/Log.h"
#include "src/core/Assets.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

namespace {

// Goes down through nested containers. The raw pointers are good only while the tree stays as it
// is.
void collectBitmaps(const rt::DisplayContainer& c, std::vector<rt::Bitmap*>& out) {
    for (const auto& child : c.children()) {
        if (auto* b = dynamic_cast<rt::Bitmap*>(child.get()))
            out.push_back(b);
        else if (child->isContainer())
            collectBitmaps(static_cast<const rt::DisplayContainer&>(*child), out);
    }
}

}  // namespace

std::shared_ptr<ScrollingListItem> ScrollingListItem::create() {
    // The constructor is protected, so make_shared needs this local subclass.
    struct Made final : ScrollingListItem {};
    return std::make_shared<Made>();
}

ScrollingListItem::~ScrollingListItem() = default;

void ScrollingListItem::init(DispatcherPtr dispatcher, int index, const EventData& item,
                             const rt::Rect& displayRect,
                             const std::shared_ptr<ScrollingListView>& owner) {
    _dispatcher = std::move(dispatcher);
    this->index = index;
    this->item = item;
    _displayRect = displayRect;
    _owner = owner;
}

void ScrollingListItem::release() {
    if (_picture) {
        removeChild(_picture.get());
        _picture.reset();
    }
    _dispatcher.reset();
    _owner.reset();
}

std::string ScrollingListItem::toString() const {
    return "[ ScrollingListItem at " + std::to_string(index) + " ]";
}

void ScrollingListItem::onStageChanged() {
    if (!stage() || _shownOnce) return;
    // Set before the list is asked, so an item that leaves the stage and returns is not drawn a
    // second time.
    _shownOnce = true;
    auto list = _owner.lock();
    if (list && list->cacheChildrenAsBitmaps())
        cacheAsPicture(list->removeCachedChildren, list->smoothCachedChildren);
}

void ScrollingListItem::cacheAsPicture(bool dropChildren, bool smoothing) {
    rt::Rect bounds = contentBounds();
    int w = bounds.isEmpty() ? 0 : static_cast<int>(std::floor(bounds.width));
    int h = bounds.isEmpty() ? 0 : static_cast<int>(std::floor(bounds.height));
    if (w <= 0 || h <= 0) {
        rt::log::debug("{} is smaller than a pixel; shown without a picture", toString());
        return;
    }
    // The pictures inside the item are filtered as the list asks while it is drawn.
    std::vector<rt::Bitmap*> bitmaps;
    collectBitmaps(*this, bitmaps);
    std::vector<bool> ownSmoothing;
    for (auto* b : bitmaps) {
        ownSmoothing.push_back(b->smoothing());
        b->setSmoothing(smoothing);
    }
    // Content starting at (-5, 10) is shifted by (5, -10) to fill the picture from its corner;
    // setPosition below puts it back. This has to come before the children are removed or hidden.
    auto data = rt::snapshot(*this, rt::Matrix::translation(-bounds.x, -bounds.y), w, h);
    for (std::size_t i = 0; i < bitmaps.size(); ++i) bitmaps[i]->setSmoothing(ownSmoothing[i]);

    if (dropChildren) {
        removeChildren();
    } else {
        // The picture is added after this loop, so it is not hidden with the others.
        for (const auto& child : children()) child->setVisible(false);
    }
    _picture = rt::Bitmap::create(std::move(data), "cachedPicture");
    _picture->setSmoothing(true);
    _picture->setPosition(bounds.x, bounds.y);
    addChild(_picture);
}

rt::DisplayObjectPtr ScrollingListItem::addShadowBelow(const rt::DisplayObject& row,
                                                       const rt::DisplayObject& content,
                                                       const std::string& shadowAsset) {
    rt::Rect box = row.getBounds(this);
    auto shadow = assets().create(shadowAsset);
    double shadowWidth = shadow->getBounds(shadow.get()).width;
    // A row 300 wide over a shadow 150 wide gives a scale of 2. A shadow without width keeps its
    // own scale.
    if (shadowWidth > 0) shadow->setScaleX(box.width / shadowWidth);
    shadow->setScaleY(content.scaleY());
    shadow->setPosition(box.x, box.y + box.height);
    addChild(shadow);
    return shadow;
}

}  // namespace frettle
