/*
 * Builds one action row from its item record: init creates the artwork, finds its parts, scales it
 * to the stage width and fills it through showAction. showAction can run again on a live row,
 * since it sets the texts, the background height and the accessibility record together. It needs
 * the parts that init finds and release drops.
 */
#include "src/view/actionlist/ActionListActionItem.h"

#include <stdexcept>

#include "src/core/Assets.h"
#include "src/device/Device.h"

namespace frettle {

ActionListActionItem::~ActionListActionItem() = default;

void ActionListActionItem::init(DispatcherPtr dispatcher, int index, const EventData& item,
                                const rt::Rect& displayRect,
                                const std::shared_ptr<ScrollingListView>& owner) {
    ScrollingListItem::init(std::move(dispatcher), index, item, displayRect, owner);
    setMouseEnabled(false);
    setMouseChildren(false);
    _asset = assets().create(ASSET);
    _actionText = _asset->part<rt::TextField>("actionText");
    _actionText->setAutoSize(rt::AutoSize::Left);
    _dateText = _asset->part<rt::TextField>("dateText");
    _bg = _asset->part("bg");
    _asset->setScale(Device::currentDevice().stageRect().width / Device::DESIGN_WIDTH);
    addChild(_asset);
    if (!item.has("action"))
        throw std::invalid_argument("ActionListActionItem needs an action in its item data");
    showAction(item.get<WorryAction>("action"));
}

void ActionListActionItem::showAction(const WorryAction& action) {
    _actionText->setText(action.text());
    _dateText->setText(action.getFormattedDate());
    // Measured after setText, because the field sizes itself to its text. With the field at y 100
    // and 60 high, the background becomes 100 + 60 + 48 = 208, in the asset's own units before its
    // scale.
    _bg->setHeight(_actionText->y() + _actionText->height() + BOTTOM_MARGIN);
    auto& record = makeAccessible(rt::AccessibleRole::ListItem, action.text());
    record.setDescription(action.getFormattedDate());
}

void ActionListActionItem::release() {
    clearAccessible();
    _actionText.reset();
    _dateText.reset();
    _bg.reset();
    // The null check lets release run on a row whose init never got as far as making the artwork.
    if (_asset) removeChild(_asset.get());
    _asset.reset();
    ScrollingListItem::release();
}

}  // namespace frettle
