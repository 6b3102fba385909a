#include "src/view/intro/IntroHelpPage.h"

#include <algorithm>

#include "runtime/util/Log.h"
#include "src/PaperFoldAnimationAsset.h"
#include "src/core/Assets.h"
#include "src/device/Device.h"
#include "src/view/intro/IntroHelpView.h"

namespace frettle {

IntroHelpPage::IntroHelpPage(std::string assetName) : _assetName(std::move(assetName)) {
    setMouseEnabled(false);
    setMouseChildren(false);
}

IntroHelpPage::~IntroHelpPage() = default;

rt::Point IntroHelpPage::artCentre() {
    const Device& device = Device::currentDevice();
    return {device.stageRect().width / 2, ART_DESIGN_Y * device.scaleY()};
}

double IntroHelpPage::artScale() { return Device::currentDevice().scaleY(); }

rt::Rect IntroHelpPage::textBand() {
    const Device& device = Device::currentDevice();
    const double sx = device.scaleX();
    const rt::Rect& screen = device.stageRect();
    const double top = artCentre().y + HALO_DESIGN_RADIUS * artScale() + TEXT_DESIGN_MARGIN * sx;
    const double bottom =
        screen.height -
        (IntroHelpView::INDICATOR_DESIGN_OFFSET + DOTS_DESIGN_REACH + TEXT_DESIGN_MARGIN) * sx;
    // Too wide a screen leaves no room: then the band is empty, on the limit above the dots.
    return {0, std::min(top, bottom), screen.width, std::max(0.0, bottom - top)};
}

std::shared_ptr<rt::DisplayContainer> IntroHelpPage::self() {
    return std::static_pointer_cast<rt::DisplayContainer>(shared_from_this());
}

void IntroHelpPage::init(DispatcherPtr dispatcher, int index, const EventData& item,
                         const rt::Rect& displayRect,
                         const std::shared_ptr<ScrollingListView>& owner) {
    ScrollingListItem::init(std::move(dispatcher), index, item, displayRect, owner);
    // A probe only measures; pages have a fixed spacing, so nothing is built for one.
    if (index < 0) return;
    const Device& device = Device::currentDevice();
    double scale = device.scaleX();
    _asset = assets().create(_assetName);
    _asset->setScale(scale);
    _asset->setPosition(
        0, (device.stageRect().height - FOOTER_DESIGN_HEIGHT * scale) - DESIGN_HEIGHT * scale);
    addChild(_asset);
    placeHalo();
    placeText();
    addArt();
}

// Inside the asset, beneath its words, but at the art's place and scale.
void IntroHelpPage::placeHalo() {
    const double s = _asset->scaleX();
    const rt::Point centre = artCentre();
    _halo = assets().create(HALO);
    _halo->setScale(artScale() / s);
    _halo->setPosition((centre.x - _asset->x()) / s, (centre.y - _asset->y()) / s);
    _asset->addChildAt(_halo, 0);
}

// The title and body keep their designed distance and move together into the text band. Where a
// screen is wider than any the pages are drawn for, the dots win: the words stand on the band's
// bottom.
void IntroHelpPage::placeText() {
    _title = _asset->childAs<rt::TextField>("title");
    _body = _asset->childAs<rt::TextField>("body");
    if (!_title || !_body) {
        rt::log::error("{}: {} has no title and body to place", toString(), _assetName);
        return;
    }
    // Every page's body box is designed for the longest body, so that the titles stand at the
    // same height on every page; the box is what is kept clear of the art and the dots.
    if (_body->overflows())
        rt::log::error("{}: the body of {} does not fit its box", toString(), _assetName);

    const double s = _asset->scaleX();
    const double bodyOffset = _body->y() - _title->y();
    const double height = (bodyOffset + _body->boxHeight()) * s;
    const rt::Rect band = textBand();
    const double spare = band.height - height;
    const double top = spare >= 0 ? band.y + spare * TEXT_SPARE_ABOVE : band.bottom() - height;
    _title->setY((top - _asset->y()) / s);
    _body->setY(_title->y() + bodyOffset);
    // Read as a whole: the title, then the body.
    makeAccessible(rt::AccessibleRole::Label, _title->text()).setDescription(_body->text());
}

std::shared_ptr<PaperAnimationController> IntroHelpPage::makeSheet(int icon, double scale) {
    auto paper = std::make_shared<PaperAnimationController>(
        nullptr, PaperFoldAnimationAsset::create(assets()));
    rt::Point centre = artCentre();
    paper->closedPosition = {centre.x, centre.y, SHEET_PAPER_SCALE, SHEET_STICKER_SCALE};
    paper->setIcon(icon);
    paper->setScale(scale);
    return paper;
}

void IntroHelpPage::release() {
    clearAccessible();
    if (_paper) {
        _paper->release();
        _paper.reset();
    }
    _halo.reset();
    _title.reset();
    _body.reset();
    _asset.reset();
    ScrollingListItem::release();
}

}  // namespace frettle
