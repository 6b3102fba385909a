/*
 * Builds one list block per asset, the introduction first and then the helplines in their order. A
 * pointer tap finds its block through the list, while an accessible action is handed its block
 * directly. Both end in HelpListItem::onTap, which decides what the point hits.
 */
#include "src/view/info/HelpView.h"

#include "src/view/info/HelpListItem.h"

namespace frettle {

namespace {
std::vector<EventData> helpBlocks() {
    std::vector<EventData> blocks{EventData{{InfoListItem::ASSET, HelpListItem::INTRODUCTION}}};
    for (const auto& line : HelpListItem::helplines())
        blocks.push_back(EventData{{InfoListItem::ASSET, line.asset}});
    return blocks;
}
}  // namespace

HelpView::HelpView(DispatcherPtr dispatcher, std::shared_ptr<const EventData>)
    : InfoView(std::move(dispatcher), ASSET,
               ScrollingListItemClass::of<HelpListItem>("HelpListItem"), helpBlocks(),
               ListPlace::OnTop) {}

std::shared_ptr<HelpListItem> HelpView::block(const std::string& asset) const {
    if (!list()) return nullptr;
    for (int i = 0; i < list()->length(); ++i) {
        auto item = std::dynamic_pointer_cast<HelpListItem>(list()->getChildItem(i));
        if (item && item->item.text(InfoListItem::ASSET) == asset) return item;
    }
    return nullptr;
}

void HelpView::onTap(rt::Point screen) {
    if (!list()) return;
    if (auto item = std::dynamic_pointer_cast<HelpListItem>(list()->getItemUnderMouse()))
        item->onTap(screen);
}

// A helpline's number and site; the introduction has none.
std::vector<std::string> HelpView::linkAreas(const InfoListItem& block) const {
    // Each name becomes one accessible action, in this order; an empty result makes InfoView
    // describe the block as a plain label.
    const auto* item = dynamic_cast<const HelpListItem*>(&block);
    if (!item || !item->helpline()) return {};
    return {item->helpline()->phoneArea, item->helpline()->linkArea};
}

// Bypasses getItemUnderMouse, since a keyboard or screen reader press need not have the pointer
// over the block.
void HelpView::pressLink(InfoListItem& block, rt::Point at) {
    if (auto* item = dynamic_cast<HelpListItem*>(&block)) item->onTap(at);
}

}  // namespace frettle
