/*
 * Builds the worry's own row at the head of an action list, placing the button and the count badge
 * according to how tall the text turns out. init does the layout once from the item record, and
 * onStageChanged later corrects the badge's scale when the row reaches the stage. release drops
 * the parts, after which onStageChanged leaves the badge alone.
 */
#include "src/view/actionlist/ActionListWorryItem.h"

#include <algorithm>
#include <stdexcept>

#include "src/core/Assets.h"
#include "src/device/Device.h"
#include "src/view/CountBadge.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

ActionListWorryItem::~ActionListWorryItem() = default;

void ActionListWorryItem::init(DispatcherPtr dispatcher, int index, const EventData& item,
                               const rt::Rect& displayRect,
                               const std::shared_ptr<ScrollingListView>& owner) {
    ScrollingListItem::init(std::move(dispatcher), index, item, displayRect, owner);
    _worry = item.getOr<WorryPtr>("worry", nullptr);
    if (!_worry) throw std::invalid_argument("ActionListWorryItem needs a worry in its item data");
    setMouseEnabled(false);
    setMouseChildren(false);

    _content = assets().create(ASSET);
    _text = _content->part<rt::TextField>("text");
    _text->setAutoSize(rt::AutoSize::Left);
    _text->setText(_worry->text());

    _badge = _content->part<rt::DisplayContainer>("count");
    auto count = _badge->part<rt::TextField>("text");
    count->setAutoSize(rt::AutoSize::Center);
    count->setText(std::to_string(_worry->worryCount()));
    // A count of 0 hides the badge. The fit follows setText, so it works with the count being
    // shown.
    _badge->setVisible(_worry->worryCount() > 0);
    CountBadge::fit(*_badge);

    _addActionsButton = _content->part("addActionsButton");
    // Text ending at 540 would put the button at 558, so the minimum of 618 wins and the badge
    // goes to 693. Text ending at 740 puts the button at 758 and the badge at 833. The text must
    // be set first, as its height decides both.
    double textBottom = _text->y() + _text->height();
    _addActionsButton->setY(std::max(textBottom + BUTTON_BELOW_TEXT, MIN_BUTTON_Y));
    _badge->setY(_addActionsButton->y() + BADGE_BELOW_BUTTON);
    _content->setScale(Device::currentDevice().stageRect().width / Device::DESIGN_WIDTH);
    addChild(_content);
}

void ActionListWorryItem::onStageChanged() {
    ScrollingListItem::onStageChanged();
    if (!stage() || !_badge) return;
    // The badge keeps its size whatever the list's holder is scaled to.
    auto list = owner();
    // A holder scaled to 0.5 gives the badge a scale of 2, which cancels it out. Without a list
    // the scale counts as 1, and a scale of zero or less leaves the badge as it was, avoiding a
    // division by zero.
    double holderScale = list ? list->itemHolder()->scaleX() : 1;
    if (holderScale > 0) _badge->setScale(1 / holderScale);
}

void ActionListWorryItem::release() {
    clearAccessible();
    if (_addActionsButton) _addActionsButton->clearAccessible();
    _worry.reset();
    _text.reset();
    _badge.reset();
    _addActionsButton.reset();
    if (_content) removeChild(_content.get());
    _content.reset();
    ScrollingListItem::release();
}

}  // namespace frettle
