/*
 * Builds a message card and a bottom strip once, hidden, and afterwards only changes their text,
 * visibility and size. Showing either one sets its text first and then lays it out, because the
 * heights are measured from the wrapped text. The layer's mouseChildren flag follows the card: on
 * while it shows, off once it is hidden or released. After release() the layer pointer is null,
 * and the later calls skip it.
 */
#include "src/view/StoreNoticeView.h"

#include "runtime/event/InputEvents.h"
#include "src/device/Device.h"

namespace frettle {

namespace {

constexpr std::uint32_t NOTICE_PAPER = 0xFFFFFF;
constexpr std::uint32_t NOTICE_SHADOW = 0xD9DCE0;
constexpr std::uint32_t TEXT = 0x1F2A37;
constexpr std::uint32_t BLUE = 0x0072CE;
constexpr std::uint32_t WARM_YELLOW = 0xEEEB83;

// Wrapping makes the text height depend on the box width, which both layouts rely on. The field
// takes no mouse input itself, so presses are left to the container around it.
rt::TextFieldPtr textField(const std::string& name, rt::FontWeight weight, std::uint32_t color) {
    auto field = rt::TextField::create(name);
    rt::TextFormat format;
    format.weight = weight;
    format.color = color;
    field->setFormat(format);
    field->setMultiline(true);
    field->setWordWrap(true);
    field->setMouseEnabled(false);
    return field;
}

// Before the device is set up, the scale falls back to 1 and the screen to the design size, so a
// notice can be laid out that early.
double designScale() { return Device::initialised() ? Device::currentDevice().scaleX() : 1.0; }

rt::Rect screen() {
    return Device::initialised() ? Device::currentDevice().stageRect()
                                 : rt::Rect{0, 0, Device::DESIGN_WIDTH, Device::DESIGN_HEIGHT};
}

}  // namespace

StoreNoticeView::StoreNoticeView(rt::DisplayContainerPtr layer) : _layer(std::move(layer)) {
    _card = rt::DisplayContainer::create("storedDataMessage");
    _cardShape = rt::Shape::create("paper");
    _message = textField("message", rt::FontWeight::Light, TEXT);
    _ok = textField("ok", rt::FontWeight::Medium, BLUE);
    _ok->setText("OK");
    _ok->setAlign(rt::TextAlign::Right);
    _card->addChild(_cardShape);
    _card->addChild(_message);
    _card->addChild(_ok);
    _card->setVisible(false);
    // Anywhere on the card closes it: it only says what already happened.
    _tap = _card->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { hideMessage(); });
    // Over everything while it shows: a frame of its own, its message its name.
    _card->makeAccessible(rt::AccessibleRole::Frame, "");
    // The field ignores the mouse, so this action calls hideMessage() directly instead of going
    // through the card's press listener.
    _ok->makeAccessible(rt::AccessibleRole::PushButton, _ok->text()).addAction("press", [this] {
        hideMessage();
    });

    _banner = rt::DisplayContainer::create("savingPausedBanner");
    // While a card is up the whole layer lets presses through to its children; these two flags
    // keep the strip out of that.
    _banner->setMouseEnabled(false);
    _banner->setMouseChildren(false);
    _bannerShape = rt::Shape::create("strip");
    _bannerText = textField("text", rt::FontWeight::Light, TEXT);
    _bannerText->setAlign(rt::TextAlign::Center);
    _banner->addChild(_bannerShape);
    _banner->addChild(_bannerText);
    _banner->setVisible(false);
    _bannerText->makeAccessible(rt::AccessibleRole::Label, "");

    // The banner goes in first, so the card is drawn above it where they overlap. With a null
    // layer both still exist and can be filled and laid out, but have no parent.
    if (_layer) {
        _layer->addChild(_banner);
        _layer->addChild(_card);
    }
}

StoreNoticeView::~StoreNoticeView() { release(); }

// Runs again from the destructor after an explicit call, so each step has to bear repeating. The
// press listener and the accessible action both hold a bare this and are removed here.
void StoreNoticeView::release() {
    _tap.disconnect();
    for (const rt::DisplayObjectPtr& item : {rt::DisplayObjectPtr(_card), rt::DisplayObjectPtr(_ok),
                                             rt::DisplayObjectPtr(_bannerText)})
        if (item) item->clearAccessible();
    if (_card) _card->removeFromParent();
    if (_banner) _banner->removeFromParent();
    if (_layer) _layer->setMouseChildren(false);
    _layer.reset();
}

void StoreNoticeView::showMessage(const std::string& text) {
    _message->setText(text);
    if (auto* record = _card->accessible()) record->setName(text);
    _card->setVisible(true);
    // The top layer lets taps through to its children only while there is a card to close.
    if (_layer) _layer->setMouseChildren(true);
    layoutCard();
}

void StoreNoticeView::hideMessage() {
    _card->setVisible(false);
    if (_layer) _layer->setMouseChildren(false);
}

void StoreNoticeView::showBanner(const std::string& text) {
    _bannerText->setText(text);
    if (auto* record = _bannerText->accessible()) record->setName(text);
    _banner->setVisible(true);
    layoutBanner();
}

// The text stays in the field, so bannerText() still returns the last one after hiding.
void StoreNoticeView::hideBanner() { _banner->setVisible(false); }

void StoreNoticeView::layout() {
    layoutCard();
    layoutBanner();
}

// Stacks padding, message, gap, OK and padding. At scale 1 on a screen 750 wide the card is 670
// wide and its text 598; a message 80 high and an OK 40 high put OK at y 136 and make the card 212
// high.
void StoreNoticeView::layoutCard() {
    const double s = designScale();
    const rt::Rect r = screen();
    const double margin = 40 * s, pad = 36 * s, width = r.width - 2 * margin;
    _message->setFontSize(30 * s);
    // A tall provisional box fixes the wrap width; the height is measured in it, and the box then
    // shrinks to that plus a gutter at top and bottom.
    _message->setBoxSize(width - 2 * pad, 1000 * s);
    double textHeight = _message->textHeight() + 2 * rt::TextField::GUTTER;
    _message->setBoxSize(width - 2 * pad, textHeight);
    _message->setX(pad);
    _message->setY(pad);
    _ok->setFontSize(30 * s);
    double okHeight = _ok->textHeight() + 2 * rt::TextField::GUTTER;
    _ok->setBoxSize(width - 2 * pad, okHeight);
    _ok->setX(pad);
    _ok->setY(pad + textHeight + 20 * s);
    const double height = pad + textHeight + 20 * s + okHeight + pad;
    // Cleared first, or each new layout would draw over the last. The shadow is drawn before the
    // paper and 6 units lower, so only its lower edge shows.
    auto& g = _cardShape->graphics();
    g.clear();
    g.beginFill(NOTICE_SHADOW);
    g.drawRoundRect(0, 6 * s, width, height, 24 * s);
    g.endFill();
    g.beginFill(NOTICE_PAPER);
    g.drawRoundRect(0, 0, width, height, 24 * s);
    g.endFill();
    _card->setX(margin);
    _card->setY(130 * s);
}

void StoreNoticeView::layoutBanner() {
    const double s = designScale();
    const rt::Rect r = screen();
    const double pad = 22 * s, side = 40 * s;
    _bannerText->setFontSize(24 * s);
    _bannerText->setBoxSize(r.width - 2 * side, 1000 * s);
    double textHeight = _bannerText->textHeight() + 2 * rt::TextField::GUTTER;
    _bannerText->setBoxSize(r.width - 2 * side, textHeight);
    _bannerText->setX(side);
    _bannerText->setY(pad);
    const double height = textHeight + 2 * pad;
    auto& g = _bannerShape->graphics();
    g.clear();
    g.beginFill(WARM_YELLOW);
    g.drawRect(0, 0, r.width, height);
    g.endFill();
    _banner->setX(0);
    // Anchored by its bottom edge, so longer text grows the strip upwards: text 30 high at scale 1
    // gives a height of 74, and y 926 on a screen 1000 high.
    _banner->setY(r.height - height);
}

}  // namespace frettle
