/*
 * Ties a help block to one row of a fixed helpline table and turns taps on its two areas into
 * opening a site or requesting a call. init picks the row by the block's asset name, and onTap,
 * call and openSite then read everything from it.
 */
#include "src/view/info/HelpListItem.h"

#include "runtime/display/TextField.h"
#include "runtime/opener/AddressOpener.h"
#include "src/BuildSettings.h"
#include "src/controller/PhoneCallController.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/info/InfoLinks.h"

namespace frettle {

const std::vector<HelpListItem::Helpline>& HelpListItem::helplines() {
    // Built once and never changed, so the pointer init keeps into this vector stays valid.
    static const std::vector<Helpline> lines{
        {"HelpContentAsset2", "lifelineLink", build::LIFELINE_SITE, FlurryTrackingId::LINK_LIFELINE,
         "lifelinePhone", "131114", FlurryTrackingId::PHONE_LIFELINE},
        {"HelpContentAsset3", "kidsHelpLink", build::KIDS_HELPLINE_SITE,
         FlurryTrackingId::LINK_KIDS_HELP, "kidsHelpPhone", "1800551800",
         FlurryTrackingId::PHONE_KIDS_HELP},
        {"HelpContentAsset4", "suicideLink", build::SUICIDE_CALLBACK_SITE,
         FlurryTrackingId::LINK_SUICIDE_CALLBACK, "suicidePhone", "1300659467",
         FlurryTrackingId::PHONE_SUICIDE_CALLBACK},
    };
    return lines;
}

void HelpListItem::init(DispatcherPtr dispatcher, int index, const EventData& item,
                        const rt::Rect& displayRect,
                        const std::shared_ptr<ScrollingListView>& owner) {
    InfoListItem::init(std::move(dispatcher), index, item, displayRect, owner);
    if (!asset()) return;
    const std::string name = item.text(ASSET);
    // For example, "HelpContentAsset3" selects the second row, so taps are tested against
    // "kidsHelpLink" and "kidsHelpPhone". A name found in no row leaves _helpline as it was.
    for (const auto& line : helplines())
        if (line.asset == name) _helpline = &line;
    // The address shown is the one the link opens.
    if (_helpline)
        asset()
            ->part<rt::TextField>(_helpline->linkArea + ".label")
            ->setText(InfoLinks::shownSite(_helpline->site));
}

// True means the tap was used. A block without a helpline uses none.
bool HelpListItem::onTap(rt::Point screen) {
    if (!_helpline || !dispatcher()) return false;
    if (areaHolds(_helpline->linkArea, screen)) {
        openSite();
        return true;
    }
    if (areaHolds(_helpline->phoneArea, screen)) {
        call();
        return true;
    }
    return false;
}

// Relies on onTap having checked that both the helpline and the dispatcher exist.
void HelpListItem::call() {
    auto& d = *dispatcher();
    const std::string& number = _helpline->number;
    d.dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    d.dispatchEvent(TrackingEvent::flurryEvent(_helpline->phoneFlurryId,
                                               TrackingParams{{InfoLinks::NUMBER, number}}));
    // The number travels in the event under PHONE_NUM; this class only asks for the call.
    d.dispatchEvent(
        AppEvent(AppEvent::MAKE_CALL, EventData{{PhoneCallController::PHONE_NUM, number}}));
    d.dispatchEvent(TrackingEvent::gaEvent({.category = GATrackingId::EMERGENCY_HELP_SCREEN,
                                            .action = InfoLinks::GA_CLICK_TO_CALL,
                                            .label = number}));
}

// Has the same precondition as call(). The address is worked out once, so both tracking events
// report exactly what is opened.
void HelpListItem::openSite() {
    auto& d = *dispatcher();
    const std::string address = InfoLinks::homePage(_helpline->site);
    d.dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    d.dispatchEvent(TrackingEvent::flurryEvent(_helpline->linkFlurryId,
                                               TrackingParams{{InfoLinks::URL, address}}));
    rt::AddressOpener::open(address);
    d.dispatchEvent(TrackingEvent::gaEvent({.category = GATrackingId::EMERGENCY_HELP_SCREEN,
                                            .action = InfoLinks::GA_OUTBOUND_LINK,
                                            .label = address}));
}

}  // namespace frettle
