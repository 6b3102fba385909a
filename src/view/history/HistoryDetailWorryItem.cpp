/*
 * Builds the first row of a detail page from the worry in its item data, stacking the parts by
 * their measured heights. The texts go in first, then the status, badge and backdrop are placed
 * from the resulting sizes, and only then is the whole asset scaled. release() undoes init() and
 * hands over to the base class last.
 */
#include "src/view/history/HistoryDetailWorryItem.h"

#include <algorithm>

#include "src/core/Assets.h"
#include "src/device/Device.h"
#include "src/view/history/HistoryListItem.h"

namespace frettle {

HistoryDetailWorryItem::~HistoryDetailWorryItem() = default;

void HistoryDetailWorryItem::init(DispatcherPtr dispatcher, int index, const EventData& item,
                                  const rt::Rect& displayRect,
                                  const std::shared_ptr<ScrollingListView>& owner) {
    ScrollingListItem::init(std::move(dispatcher), index, item, displayRect, owner);
    _asset = assets().create(ASSET);
    addChild(_asset);
    setMouseEnabled(false);
    setMouseChildren(false);
    _bg = _asset->part("bg");
    _worryText = _asset->part<rt::TextField>("worryText");
    _statusText = _asset->part<rt::TextField>("statusText");
    _badge = _asset->part<rt::DisplayContainer>("count");

    auto worry = item.getOr<WorryPtr>("worry", nullptr);
    _worryText->setText(worry ? worry->text() : std::string());
    HistoryListItem::showCount(*_badge, worry ? worry->worryCount() : 0);
    _statusText->setText(worry ? worry->status() + "\n" + worry->getFormattedStatusDate()
                               : std::string());
    // Laid out in design pixels, before the item is scaled to the screen.
    double statusY = std::max(_worryText->y() + _worryText->height() + STATUS_GAP, STATUS_MIN_Y);
    // Text ending at 500 gives 531, so the status stays at 638; text ending at 700 moves it to 731
    // and the badge to 771.
    _statusText->setY(statusY);
    _badge->setY(statusY + BADGE_BELOW_STATUS);
    // With the status at 731 and 60 high, the backdrop moves to 731 + 60 + 31 - 750 = 72; a short
    // text leaves it at 0.
    _bg->setY(std::max(0.0, statusY + _statusText->height() + STATUS_GAP - BACKDROP_HEIGHT));
    _asset->setScale(Device::currentDevice().stageRect().width / Device::DESIGN_WIDTH);
    auto& record = makeAccessible(rt::AccessibleRole::ListItem, _worryText->text());
    if (worry) record.setDescription(worry->status() + ", " + worry->getFormattedStatusDate());
}

void HistoryDetailWorryItem::release() {
    clearAccessible();
    if (_asset) {
        removeChild(_asset.get());
        _asset.reset();
    }
    _badge.reset();
    _worryText.reset();
    _statusText.reset();
    _bg.reset();
    ScrollingListItem::release();
}

}  // namespace frettle
