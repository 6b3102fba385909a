/*
 * Shows one worry in a list row, in two stages: init() stores the worry, describes it for
 * accessibility and listens for updates, while reveal() builds the visible parts on demand. A tap
 * goes through incrementWorryCount(), which animates the badge and sends a request at its peak;
 * the count is not changed here, and the new one arrives as an event that redraws the row. A
 * pending flag ties animation and request together, so a bump cut short still sends its request
 * once.
 */
#include "src/view/myworries/MyWorriesListItem.h"

#include "runtime/display/ColorTransform.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/core/Assets.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/model/WorryList.h"
#include "src/toolkit/util/TextFitUtil.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

MyWorriesListItem::~MyWorriesListItem() = default;

void MyWorriesListItem::init(DispatcherPtr dispatcher, int index, const EventData& item,
                             const rt::Rect& displayRect,
                             const std::shared_ptr<ScrollingListView>& owner) {
    ScrollingListItem::init(std::move(dispatcher), index, item, displayRect, owner);
    // Taps are found by position.
    setMouseEnabled(false);
    setMouseChildren(false);
    _worry = item.getOr<WorryPtr>("worry", nullptr);
    if (_worry) _worryId = _worry->id();
    // The spacing probe (index −1) is no row: measured at once, no shadow, no listeners.
    if (index < 0) {
        reveal();
        return;
    }
    // Without an owner the row does not count as the last one and reveal() gives it no shadow;
    // with 5 items the shadow goes to index 4.
    _last = owner && index == owner->itemsLength() - 1;
    if (_worry) describeWorry(*_worry);
    if (_dispatcher)
        _worryUpdated = _dispatcher->connect(AppEvent::WORRY_UPDATED,
                                             [this](rt::Event& e) { onWorryUpdated(e); });
}

void MyWorriesListItem::reveal() {
    if (_asset) return;
    _asset = assets().create(ASSET);
    _asset->setScale(Device::currentDevice().stageRect().width / Device::DESIGN_WIDTH);
    addChild(_asset);
    _text = _asset->part<rt::TextField>("text");
    // Read before any worry text goes in, and unscaled because the scale sits on the asset, not
    // the field; showWorry() fits every later text to it.
    _designedTextWidth = _text->boxWidth();
    _badge = _asset->part<rt::DisplayContainer>("count");
    _countText = _badge->part<rt::TextField>("text");
    if (_worry) showWorry(*_worry);
    if (!_last) return;
    _shadow = addShadowBelow(*_asset->part("bg"), *_asset, SHADOW_ASSET);
}

// Read by the whole worry, not the one line it is cut to; the badge's count after it.
void MyWorriesListItem::describeWorry(const Worry& worry) {
    int count = worry.worryCount();
    auto* record = accessible();
    if (!record) record = &makeAccessible(rt::AccessibleRole::ListItem, worry.text());
    record->setName(worry.text());
    record->setDescription(count > 0 ? std::to_string(count) : std::string());
}

void MyWorriesListItem::showWorry(const Worry& worry) {
    _text->setText(TextFitUtil::fitOneLine(worry.text(), _text->format(), _designedTextWidth,
                                           MAX_TEXT_CHARS, MAX_FIT_PASSES));
    int count = worry.worryCount();
    _badge->setVisible(count > 0);
    _countText->setText(std::to_string(count));
    // A count too wide for the badge is shrunk to fit, about the badge's centre.
    double room = _badge->part("background")->getBounds(_badge.get()).width - BADGE_TEXT_PADDING;
    double width = _countText->textWidth();
    // With a background 40 wide the room is 32, so a text 48 wide is scaled by 0.67. A zero width
    // keeps scale 1 and avoids dividing by zero.
    double scale = width > room && width > 0 ? room / width : 1;
    _countText->setScale(scale);
    _countText->setX(-_countText->boxWidth() * scale / 2);
    _countText->setY(-_countText->boxHeight() * scale / 2);
}

void MyWorriesListItem::onWorryUpdated(rt::Event& event) {
    const EventData* data = event.as<AppEvent>().data();
    auto worry = data ? data->getOr<WorryPtr>("worry", nullptr) : nullptr;
    if (!worry || !_worryId || worry->id() != _worryId) return;
    // Kept even when the row has no content yet, so a later reveal() shows the newest text and
    // count.
    _worry = worry;
    describeWorry(*worry);
    if (revealed()) showWorry(*worry);
}

void MyWorriesListItem::incrementWorryCount() {
    reveal();
    // The bump this one cuts short still counts.
    finishPendingCount();
    // Only after the pending count is sent: killing the timeline also drops its call to
    // sendCount().
    killTweens();
    _text->setColorTransform(rt::ColorTransform::tint(0x000000, 1));
    _tint = rt::Tween::to(_text, TINT_FADE_SECONDS, {rt::Prop::tint(0x000000, 0)});
    _countPending = true;
    _bump = rt::Timeline::create();
    if (!_badge->visible()) {
        _badge->setVisible(true);
        _badge->setScale(POP_FROM_SCALE);
        _bump->to(_badge, POP_SECONDS, {rt::Prop::scale(PEAK_SCALE)}, 0,
                  {.ease = rt::Ease::quadOut()});
    } else {
        _bump->to(_badge, GROW_SECONDS, {rt::Prop::scale(PEAK_SCALE)}, 0,
                  {.ease = rt::Ease::quadInOut()});
    }
    // Taken before the shrink is added, which would lengthen the timeline: 0.2 s for a badge that
    // pops up, 0.1 s for one that grows. The shrink starts at that same moment.
    double peak = _bump->duration();
    _bump->call(peak, [this] { sendCount(); });
    _bump->to(_badge, SHRINK_SECONDS, {rt::Prop::scale(1)}, peak, {.ease = rt::Ease::quadInOut()});
}

void MyWorriesListItem::finishPendingCount() {
    if (_countPending) sendCount();
}

void MyWorriesListItem::sendCount() {
    // Cleared before dispatching, so a handler that leads back to finishPendingCount() cannot send
    // the same tap twice.
    _countPending = false;
    if (!_dispatcher || !_worryId) return;
    _dispatcher->dispatchEvent(
        AppEvent(AppEvent::INCREMENT_WORRY_COUNT, EventData{{"worryId", *_worryId}}));
}

void MyWorriesListItem::killTweens() {
    if (_tint) _tint->kill();
    _tint.reset();
    if (_bump) _bump->kill();
    _bump.reset();
}

void MyWorriesListItem::release() {
    clearAccessible();
    // Its own count comes back no more; a count still on its way is asked for now.
    _worryUpdated.disconnect();
    finishPendingCount();
    killTweens();
    if (_shadow) {
        removeChild(_shadow.get());
        _shadow.reset();
    }
    ScrollingListItem::release();
}

}  // namespace frettle
