/*
 * Creates a page's designer content when the list initialises the item, scales and places it from
 * the device's screen size, and drops it on release.
 */
#include "src/view/help/ReviewHelpPage.h"

#include "src/core/Assets.h"
#include "src/device/Device.h"

namespace frettle {

ReviewHelpPage::ReviewHelpPage(const std::string& name, std::string symbol, std::string contentName)
    : _symbol(std::move(symbol)), _contentName(std::move(contentName)) {
    setName(name);
    setMouseEnabled(false);
    setMouseChildren(false);
}

ReviewHelpPage::~ReviewHelpPage() = default;

void ReviewHelpPage::init(DispatcherPtr dispatcher, int index, const EventData& item,
                          const rt::Rect& displayRect,
                          const std::shared_ptr<ScrollingListView>& owner) {
    ScrollingListItem::init(std::move(dispatcher), index, item, displayRect, owner);
    // The base is set up even for a negative index, but no content is made.
    if (index < 0) return;
    const Device& device = Device::currentDevice();
    const double sx = device.scaleX();
    const rt::Rect& screen = device.stageRect();
    const double room = screen.height - BAND_HEIGHT * sx;
    const double margin = TOP_MARGIN * sx;
    // The height alone sets the scale. With sx 1, a screen of 750 × 1234 leaves 1119 above the
    // band and 1044 below the margin, so k is about 0.913 and x about 33.
    const double k = (room - margin) / DESIGN_HEIGHT;
    _content = assets().create(_symbol);
    _content->setName(_contentName);
    _content->setScale(k);
    _content->setPosition((screen.width - DESIGN_WIDTH * k) / 2, margin);
    addChild(_content);
}

void ReviewHelpPage::release() {
    // An item with a negative index has no content to detach.
    if (_content) _content->removeFromParent();
    _content.reset();
    ScrollingListItem::release();
}

}  // namespace frettle
