/*
 * Shows a single credits block whose two link areas open the same home page. A tap is first
 * matched to an area, which decides only the tracking id, and then both areas share the same
 * steps.
 */
#include "src/view/info/CreditsView.h"

#include "runtime/opener/AddressOpener.h"
#include "src/event/TrackingEvent.h"
#include "src/view/info/CreditsListItem.h"
#include "src/view/info/InfoLinks.h"

namespace frettle {

CreditsView::CreditsView(DispatcherPtr dispatcher, std::shared_ptr<const EventData>)
    : InfoView(std::move(dispatcher), ASSET,
               ScrollingListItemClass::of<CreditsListItem>("CreditsListItem"), {EventData{}},
               ListPlace::AboveBackdrop) {}

// Null while the list is missing or empty, so callers must check it.
std::shared_ptr<CreditsListItem> CreditsView::block() const {
    return list() && list()->length() > 0
               ? std::dynamic_pointer_cast<CreditsListItem>(list()->getChildItem(0))
               : nullptr;
}

void CreditsView::onTap(rt::Point screen) {
    auto item = block();
    if (!item || !inListWindow(screen)) return;
    std::string flurryId;
    // The text link is tested first, so it would win where the two areas overlap.
    if (item->areaHolds(LINK_AREA, screen))
        flurryId = FlurryTrackingId::LINK_TALLOWBY;
    else if (item->areaHolds(LOGO_LINK_AREA, screen))
        flurryId = FlurryTrackingId::LINK_TALLOWBY_LOGO;
    else
        return;
    const std::string address = InfoLinks::tallowbyHome();
    playClick();
    dispatcher()->dispatchEvent(
        TrackingEvent::flurryEvent(flurryId, TrackingParams{{InfoLinks::URL, address}}));
    sendOutboundLink(address);
    rt::AddressOpener::open(address);
}

}  // namespace frettle
