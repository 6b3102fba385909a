#include "src/view/intro/IntroHelpPage.h"

#include "src/PaperFoldAnimationAsset.h"
#include "src/core/Assets.h"
#include "src/device/Device.h"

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

std::shared_ptr<rt::DisplayContainer> IntroHelpPage::self() {
    return std::static_pointer_cast<rt::DisplayContainer>(shared_from_this());
}

void IntroHelpPage::init(DispatcherPtr dispatcher, int index, const EventData& item,
                         const rt::Rect& displayRect, const std::shared_ptr<ScrollingListView>& owner) {
    ScrollingListItem::init(std::move(dispatcher), index, item, displayRect, owner);
    // A probe only measures; pages have a fixed spacing, so nothing is built for one.
    if (index < 0) return;
    const Device& device = Device::currentDevice();
    double scale = device.scaleX();
    _asset = assets().create(_assetName);
    _asset->setScale(scale);
    _asset->setPosition(0, (device.stageRect().height - FOOTER_DESIGN_HEIGHT * scale) - DESIGN_HEIGHT * scale);
    addChild(_asset);
    addArt();
}

std::shared_ptr<PaperAnimationController> IntroHelpPage::makeSheet(int icon, double scale) {
    auto paper = std::make_shared<PaperAnimationController>(nullptr, PaperFoldAnimationAsset::create(assets()));
    rt::Point centre = artCentre();
    paper->closedPosition = {centre.x, centre.y, SHEET_PAPER_SCALE, SHEET_STICKER_SCALE};
    paper->setIcon(icon);
    paper->setScale(scale);
    return paper;
}

void IntroHelpPage::release() {
    if (_paper) {
        _paper->release();
        _paper.reset();
    }
    _asset.reset();
    ScrollingListItem::release();
}

}  // namespace frettle
