/*
 * Shows one archived worry as a row that slides sideways to uncover a delete button. init() only
 * stores the worry and makes its accessible record; reveal() builds the visible content later, and
 * until then the row counts as shut at scale 1. A drag runs through onDragStart(),
 * applyDragOffset() and onDragEnd(), which share _dragStartX and end in a tween held in _slide. A
 * new slide or drag kills that tween first.
 */
#include "src/view/history/HistoryListItem.h"

#include <algorithm>
#include <cmath>

#include "runtime/display/Stage.h"
#include "src/core/Assets.h"
#include "src/device/Device.h"
#include "src/toolkit/util/TextFitUtil.h"
#include "src/view/CountBadge.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

HistoryListItem::~HistoryListItem() = default;

void HistoryListItem::init(DispatcherPtr dispatcher, int index, const EventData& item,
                           const rt::Rect& displayRect,
                           const std::shared_ptr<ScrollingListView>& owner) {
    ScrollingListItem::init(std::move(dispatcher), index, item, displayRect, owner);
    // The screen finds taps and drags by position.
    setMouseEnabled(false);
    setMouseChildren(false);
    _worry = item.getOr<WorryPtr>("worry", nullptr);
    // Tells reveal() to put the shadow under the list's last row; a negative index does not count
    // as last and gets no accessible record.
    _last = index >= 0 && owner && index == owner->itemsLength() - 1;
    // Named whole, however little of the text the row has room for; the screen adds its actions.
    if (_worry && index >= 0) {
        auto& record =
            makeAccessible(rt::AccessibleRole::ListItem, _worry->text() + ", " + _worry->status());
        record.setDescription(_worry->getFormattedStatusDate());
    }
}

void HistoryListItem::reveal() {
    if (_content) return;
    _content = assets().create(ASSET);
    _content->setScale(Device::currentDevice().stageRect().width / Device::DESIGN_WIDTH);
    addChild(_content);
    _text = _content->part<rt::TextField>("text");
    // Taken before the text is set, so that fitting works from the width the asset came with.
    _designedTextWidth = _text->boxWidth();
    _dateText = _content->part<rt::TextField>("dateText");
    _badge = _content->part<rt::DisplayContainer>("count");
    _deleteButton = _content->part("deleteButton");
    if (_worry) {
        if (!_worry->text().empty())
            _text->setText(TextFitUtil::fitOneLine(_worry->text(), _text->format(),
                                                   _designedTextWidth, MAX_TEXT_CHARS,
                                                   MAX_FIT_PASSES));
        _dateText->setText(_worry->getFormattedStatusDate());
        showCount(*_badge, _worry->worryCount());
    } else {
        _text->setText("");
        _dateText->setText("");
        _badge->setVisible(false);
    }
    if (!_last) return;
    _shadow = addShadowBelow(*_content->part("bg"), *_content, SHADOW_ASSET);
}

void HistoryListItem::showCount(rt::DisplayContainer& badge, int count) {
    badge.setVisible(count > 0);
    badge.part<rt::TextField>("text")->setText(std::to_string(count));
    CountBadge::fit(badge);
}

double HistoryListItem::contentScale() const { return _content ? _content->scaleX() : 1; }
double HistoryListItem::contentX() const { return _content ? _content->x() : 0; }
// Negative because the content moves left: at a scale of 0.5 the row is open at -95.
double HistoryListItem::openX() const { return -DELETE_BUTTON_WIDTH * contentScale(); }
double HistoryListItem::rightLimit() const {
    return _dateText ? _dateText->width() * contentScale() : 0;
}
bool HistoryListItem::sliding() const { return _slide && _slide->isActive(); }

double HistoryListItem::rubberBand(double excess) {
    // Nearly one to one at first, then flattening: 50 pixels of excess move the row about 31.6,
    // 100 about 43.2, and it approaches 50.
    return MAX_OVERSHOOT * (1 - std::exp(-excess / MAX_OVERSHOOT));
}

void HistoryListItem::applyDragOffset(rt::Point delta) {
    if (!_content) return;
    // The row follows the finger pixel for pixel: its content and the drag share the list's
    // unscaled space.
    double x = _dragStartX + delta.x;
    double right = rightLimit(), left = openX();
    if (x > right)
        x = right + rubberBand(x - right);
    else if (x < left)
        x = left - rubberBand(left - x);
    _content->setX(x);
}

void HistoryListItem::onDragStart() {
    // The slide stops before the position is read, or the row would move away from the start it is
    // dragged from.
    stopSlide();
    _dragStartX = contentX();
}

void HistoryListItem::onDragEnd(rt::Point) {
    if (!_content) return;
    // With openX() at -95 the turning point is -47.5: a row left at -60 opens, one at -40 shuts.
    slideTo(contentX() <= openX() / 2 ? openX() : 0);
}

void HistoryListItem::onOpenDetail() { onDragEnd({}); }

void HistoryListItem::reset() {
    if (contentX() != 0) slideTo(0);
}

// Compares the pointer with the button's bounds, edges included; before reveal() there is no
// button and the answer is false.
bool HistoryListItem::mouseIsOverDelete() const {
    const rt::Stage* stage = this->stage();
    if (!stage || !_deleteButton) return false;
    rt::Point p = stage->pointerPosition();
    rt::Rect box = _deleteButton->getBounds(nullptr);
    return p.x >= box.x && p.x <= box.x + box.width && p.y >= box.y && p.y <= box.y + box.height;
}

// Callers make sure the content exists; a running slide is killed so that two tweens do not set x
// at once.
void HistoryListItem::slideTo(double x) {
    stopSlide();
    _slide =
        rt::Tween::to(_content, SETTLE_SECONDS, {rt::Prop::x(x)}, {.ease = rt::Ease::cubicInOut()});
}

void HistoryListItem::stopSlide() {
    if (_slide) _slide->kill();
    _slide.reset();
}

void HistoryListItem::release() {
    clearAccessible();
    stopSlide();
    if (_shadow) {
        removeChild(_shadow.get());
        _shadow.reset();
    }
    if (_content) {
        removeChild(_content.get());
        _content.reset();
    }
    _worry.reset();
    ScrollingListItem::release();
}

}  // namespace frettle
