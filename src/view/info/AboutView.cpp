/*
 * Fills the info list with a single block and answers a tap on its link area by playing the click,
 * tracking the address, opening it and reporting the outbound link.
 */
#include "src/view/info/AboutView.h"

#include "runtime/opener/AddressOpener.h"
#include "src/event/TrackingEvent.h"
#include "src/view/info/AboutListItem.h"
#include "src/view/info/InfoLinks.h"

namespace frettle {

// The one empty EventData gives the list its one item.
AboutView::AboutView(DispatcherPtr dispatcher, std::shared_ptr<const EventData>)
    : InfoView(std::move(dispatcher), ASSET,
               ScrollingListItemClass::of<AboutListItem>("AboutListItem"), {EventData{}},
               ListPlace::AboveBackdrop) {}

std::shared_ptr<AboutListItem> AboutView::block() const {
    return list() && list()->length() > 0
               ? std::dynamic_pointer_cast<AboutListItem>(list()->getChildItem(0))
               : nullptr;
}

void AboutView::onTap(rt::Point screen) {
    auto item = block();
    // block() is null while the list is missing or empty, and a tap outside the list's window is
    // ignored even if it falls on the link area.
    if (!item || !inListWindow(screen) || !item->areaHolds(LINK_AREA, screen)) return;
    const std::string address = InfoLinks::tallowbyArticle();
    playClick();
    dispatcher()->dispatchEvent(TrackingEvent::flurryEvent(
        FlurryTrackingId::LINK_TALLOWBY_ANXIETY, TrackingParams{{InfoLinks::URL, address}}));
    rt::AddressOpener::open(address);
    sendOutboundLink(address);
}

}  // namespace frettle
