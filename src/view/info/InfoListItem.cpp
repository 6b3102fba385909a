#include "src/view/info/InfoListItem.h"

#include <stdexcept>

#include "src/core/Assets.h"
#include "src/device/Device.h"

namespace frettle {

void InfoListItem::init(DispatcherPtr dispatcher, int index, const EventData& item,
                        const rt::Rect& displayRect,
                        const std::shared_ptr<ScrollingListView>& owner) {
    ScrollingListItem::init(std::move(dispatcher), index, item, displayRect, owner);
    if (index < 0) return;  // a probe only measures; these lists space by each item's size
    std::string name = _assetName.empty() ? item.text(ASSET) : _assetName;
    _asset = assets().create(name);
    _asset->setScale(Device::currentDevice().stageRect().width / 750.0);
    addChild(_asset);
}

bool InfoListItem::areaHolds(const std::string& area, rt::Point screen) const {
    if (!_asset) return false;
    // Bounds, not hitTestPoint: the parts are hidden once the block is cached.
    return _asset->part(area)->getBounds(nullptr).contains(screen.x, screen.y);
}

void InfoListItem::release() {
    clearAccessible();
    if (_asset) removeChild(_asset.get());
    _asset.reset();
    ScrollingListItem::release();
}

}  // namespace frettle
