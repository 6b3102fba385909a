/*
 * Drives the emergency help screen by touch on a headless host and checks which addresses get
 * opened, which dialogs appear and which events are heard. A tap on a number becomes a MAKE_CALL
 * event; the phone controller then opens the tel: address at once or, on iOS, holds the number
 * until its alert is answered. A tap on a site opens that site without the controller. The
 * platform has to be chosen before openHelp(), which boots the app. The record of opened addresses
 * lasts across taps, so tests that compare it after each of several taps empty it themselves.
 */
#include <gtest/gtest.h>

#include "runtime/event/InputEvents.h"
#include "src/controller/PhoneCallController.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "tests/app/view/info/InfoScenario.h"

namespace frettle::infotest {

namespace {

struct EmergencyHelp : InfoScenario {
    // A block the list does not hold throws with its name. The part has to exist in the block,
    // since its pointer is dereferenced directly.
    const rt::DisplayObject& area(HelpView& screen, const std::string& asset,
                                  const std::string& part) {
        auto block = screen.block(asset);
        if (!block) throw std::logic_error("no block " + asset);
        return *block->asset()->part(part);
    }
    // A finger on the area, after the list has brought it into view.
    void tapArea(HelpView& screen, const std::string& asset, const std::string& part) {
        const auto& a = area(screen, asset, part);
        bringIntoView(screen, a);
        // Emptied after the scrolling drags and before the tap, so that indexes and counts in
        // heard start from this tap.
        heard.clear();
        tapOn(a);
        host.advance(100);
    }
    PhoneCallController& phone() {
        return *AppComponent::controllerAs<PhoneCallController>(ControllerList::PHONE_CALL);
    }
};

TEST_F(EmergencyHelp, OnIOSLifelinesNumberAsksFirstAndCallDialsIt) {
    runOnIOS();
    HelpView& screen = openHelp();
    tapArea(screen, "HelpContentAsset2", "lifelinePhone");

    ASSERT_EQ(alert->open().size(), 1u);
    // This refers into the list of open alerts, so it is read only before answer() closes the
    // dialog.
    const rt::AlertRequest& asked = alert->open()[0];
    EXPECT_EQ(asked.title, "13 11 14");
    EXPECT_EQ(asked.message, "");
    EXPECT_EQ(asked.cancelLabel, "Cancel");
    EXPECT_EQ(asked.otherLabels, std::vector<std::string>{"Call"});
    EXPECT_TRUE(opened().empty()) << "nothing is dialled before the answer";
    // The title groups the digits for reading, while the controller holds the bare number that
    // goes into the tel: address.
    EXPECT_EQ(phone().phoneNum(), "131114");

    // Button 0 is the cancel label and 1 the first of otherLabels, here "Call".
    ASSERT_TRUE(alert->answer(1));
    EXPECT_EQ(opened(), std::vector<std::string>{"tel:131114"});
    EXPECT_FALSE(phone().phoneNum());
}

// Cancel also has to drop the held number; otherwise a later close with button 1 would still find
// something to dial.
TEST_F(EmergencyHelp, OnIOSCancelDialsNothing) {
    runOnIOS();
    HelpView& screen = openHelp();
    tapArea(screen, "HelpContentAsset2", "lifelinePhone");
    ASSERT_TRUE(alert->answer(0));
    // Half a second of frames gives a delayed dial the chance to show itself.
    host.advance(500);
    EXPECT_TRUE(opened().empty());
    EXPECT_FALSE(phone().phoneNum());
}

TEST_F(EmergencyHelp, ElsewhereEachNumberGoesToTheDiallerAtOnce) {
    runOnAndroid();
    HelpView& screen = openHelp();
    struct Line {
        std::string asset, part, address;
    };
    for (const Line& line : {Line{"HelpContentAsset2", "lifelinePhone", "tel:131114"},
                             Line{"HelpContentAsset3", "kidsHelpPhone", "tel:1800551800"},
                             Line{"HelpContentAsset4", "suicidePhone", "tel:1300659467"}}) {
        SCOPED_TRACE(line.part);
        // Without this the second pass would compare one expected address with a record of two.
        host.addresses().clear();
        tapArea(screen, line.asset, line.part);
        EXPECT_EQ(opened(), std::vector<std::string>{line.address});
    }
    EXPECT_TRUE(alert->shown().empty());
}

// Pins the order too: tap sound, Flurry event, call request, then the GA event. An extra event of
// a type the scenario listens for breaks the count of four.
TEST_F(EmergencyHelp, KidsHelplinesNumberIsTrackedAndRequested) {
    HelpView& screen = openHelp();
    tapArea(screen, "HelpContentAsset3", "kidsHelpPhone");

    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].type, SoundEvent::PLAY_SFX);
    EXPECT_EQ(heard[0].what, SoundEvent::BUTTON_TAP);
    EXPECT_EQ(heard[1].type, TrackingEvent::FLURRY_EVENT);
    EXPECT_EQ(heard[1].what, "phone-kids-help");
    auto params = heard[1].data->get<TrackingParams>(TrackingEvent::PARAMS);
    // The number is tracked as text, not as a numeric value.
    EXPECT_EQ(params.at("NUMBER"), TrackingValue(std::string("1800551800")));
    EXPECT_EQ(heard[2].type, AppEvent::MAKE_CALL);
    EXPECT_EQ(heard[2].data->text("phoneNum"), "1800551800");
    EXPECT_EQ(heard[3].type, TrackingEvent::GA_EVENT);
    EXPECT_EQ(heard[3].what, "1800551800");
    EXPECT_EQ(heard[3].data->text(TrackingEvent::CATEGORY), "Emergency Help");
    EXPECT_EQ(heard[3].data->text(TrackingEvent::ACTION), "Click to Call");
}

TEST_F(EmergencyHelp, EachSiteOpensItsHomePageWithItsOwnTracking) {
    HelpView& screen = openHelp();
    struct Link {
        std::string asset, part, flurryId;
    };
    // Entries are matched to the links below by position, so helplines() must keep the order
    // Lifeline, Kids Helpline, suicide line.
    const auto& lines = HelpListItem::helplines();
    std::vector<Link> links{{"HelpContentAsset2", "lifelineLink", "link-lifeline"},
                            {"HelpContentAsset3", "kidsHelpLink", "link-kids-help"},
                            {"HelpContentAsset4", "suicideLink", "link-suicide-callback"}};
    for (std::size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(links[i].part);
        host.addresses().clear();
        tapArea(screen, links[i].asset, links[i].part);
        // The site is stored without a closing slash, and the address opened and tracked has one.
        std::string address = lines[i].site + "/";
        ASSERT_EQ(opened(), std::vector<std::string>{address});
        EXPECT_EQ(address.rfind("https://", 0), 0u);
        ASSERT_EQ(what(TrackingEvent::FLURRY_EVENT), std::vector<std::string>{links[i].flurryId});
        EXPECT_EQ(last(TrackingEvent::FLURRY_EVENT)
                      ->data->get<TrackingParams>(TrackingEvent::PARAMS)
                      .at("URL"),
                  TrackingValue(address));
        EXPECT_EQ(what(TrackingEvent::GA_EVENT), std::vector<std::string>{address});
        EXPECT_EQ(last(TrackingEvent::GA_EVENT)->data->text(TrackingEvent::ACTION),
                  "Outbound Link");
        EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP), 1);
        EXPECT_EQ(count(AppEvent::MAKE_CALL), 0);
    }
}

// The label may be shorter than the stored site, for example without its scheme, so it is looked
// for inside the site rather than compared whole.
TEST_F(EmergencyHelp, TheSitesShownAreTheOnesOpened) {
    HelpView& screen = openHelp();
    for (const auto& line : HelpListItem::helplines()) {
        auto label =
            screen.block(line.asset)->asset()->part<rt::TextField>(line.linkArea + ".label");
        EXPECT_NE(line.site.find(label->text()), std::string::npos) << label->text();
    }
}

TEST_F(EmergencyHelp, TapsOnTheIntroductionAndBetweenAreasDoNothing) {
    runOnAndroid();
    HelpView& screen = openHelp();
    auto intro = screen.block("HelpContentAsset1");
    const auto& lifeline = *screen.block("HelpContentAsset2")->asset();
    // All four points are worked out before the first tap and nothing is scrolled, so they rely on
    // both blocks being in view when the screen opens.
    for (rt::Point p :
         {centreOf(*intro->asset()->part("title")), centreOf(*intro->asset()->part("body")),
          centreOf(*lifeline.part("name")), centreOf(*lifeline.part("about"))}) {
        host.tap(p.x, p.y);
        host.advance(100);
    }
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(opened().empty());
}

// The hardware key must leave the same trail as the button, tap sound included.
TEST_F(EmergencyHelp, BackButtonAndBackKeyBothLeadHome) {
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "Back button");
        HelpView& screen = openHelp();
        if (key)
            host.key(rt::Keys::BACK);
        else
            tapOn(*screen.backButton()->clip()->part("hit"));
        // Checked before any frame runs: the events are sent during the press itself, and only the
        // change of screen needs time.
        ASSERT_EQ(heard.size(), 3u);
        EXPECT_EQ(heard[0].what, SoundEvent::BUTTON_TAP);
        EXPECT_EQ(heard[1].type, TrackingEvent::GA_EVENT);
        EXPECT_EQ(heard[1].what, "Back");
        EXPECT_EQ(heard[1].data->text(TrackingEvent::CATEGORY), "Emergency Help");
        EXPECT_EQ(heard[2].type, AppEvent::NAV_HOME);
        host.advance(1500);
        EXPECT_EQ(current(), "HomeView");
        // The next pass boots again through openHelp(), so it needs a fresh process.
        restartProcess();
    }
}

TEST_F(EmergencyHelp, DisplayedItReportsItselfOnce) {
    // openHelp() would empty the record once the screen is up and lose the very reports checked
    // here, so the steps are spelled out.
    boot();
    heard.clear();
    send(AppEvent::NAV_HELP);
    host.advance(1500);
    ASSERT_EQ(current(), "HelpView");
    EXPECT_EQ(what(TrackingEvent::FLURRY_EVENT), std::vector<std::string>{"screen-emergency-help"});
    EXPECT_EQ(what(TrackingEvent::GA_SCREEN_VIEW), std::vector<std::string>{"Emergency Help"});
}

TEST_F(EmergencyHelp, AnotherAlertsButtonOneDialsNothing) {
    runOnIOS();
    HelpView& screen = openHelp();
    // No number waiting: an alert of another id closing with its second button.
    alert->show({0, "Something else", "", "OK", {"Yes"}});
    ASSERT_TRUE(alert->answer(1));
    EXPECT_TRUE(opened().empty());

    // A number waiting, and another alert closes first: the call dialog still decides.
    tapArea(screen, "HelpContentAsset2", "lifelinePhone");
    ASSERT_EQ(alert->open().size(), 1u);
    alert->show({0, "Something else", "", "OK", {"Yes"}});
    // From here the closings are dispatched by hand, which lets the test choose their ids and
    // order.
    alert->clear();
    rt::AlertClosed other{0, 1};
    alert->closed().dispatch(other);
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(phone().phoneNum(), "131114");
    // Same button as the alert before, but with the controller's own id: only the two together
    // dial.
    rt::AlertClosed call{PhoneCallController::CALL_ALERT_ID, 1};
    alert->closed().dispatch(call);
    EXPECT_EQ(opened(), std::vector<std::string>{"tel:131114"});

    // Once dialled, a repeated close of the same dialog dials nothing more.
    alert->closed().dispatch(call);
    EXPECT_EQ(opened().size(), 1u);
}

// The controller holds one number, not one per dialog. The first "Call" dials the newer number and
// empties the holder, so the dialog left over finds nothing to dial.
TEST_F(EmergencyHelp, ASecondNumberBeforeTheAnswerTakesTheFirstOnesPlace) {
    runOnIOS();
    HelpView& screen = openHelp();
    tapArea(screen, "HelpContentAsset2", "lifelinePhone");
    send(AppEvent::MAKE_CALL, EventData{{"phoneNum", std::string("1300659467")}});
    EXPECT_EQ(phone().phoneNum(), "1300659467");
    ASSERT_EQ(alert->open().size(), 2u);
    EXPECT_EQ(alert->open()[1].title, "1300 659 467");
    ASSERT_TRUE(alert->answer(1));
    EXPECT_EQ(opened(), std::vector<std::string>{"tel:1300659467"});
    ASSERT_TRUE(alert->answer(1)) << "the other dialog, closed later";
    EXPECT_EQ(opened().size(), 1u);
}

TEST_F(EmergencyHelp, ANewScreenSizeGivesTheListItsNewRoom) {
    HelpView& screen = openHelp();
    // Both sides grow by about a third from 375 x 667, so the proportions stay the same.
    host.resize(500, 889);
    host.advance(200);
    ASSERT_TRUE(screen.list());
    rt::Rect window = screen.list()->getBounds(nullptr);
    rt::Rect back = screen.backButton()->getBounds(nullptr);
    rt::Rect header = screen.root()->part("header")->getBounds(nullptr);
    // The list fills the gap exactly: its top meets the bottom of the header and its foot meets
    // the top of the Back button.
    EXPECT_NEAR(window.y, header.y + header.height, 0.5);
    EXPECT_NEAR(window.y + window.height, back.y, 0.5);
    EXPECT_NEAR(window.width, 500, 0.5);
    // The blocks follow the width, and their areas still take taps.
    tapArea(screen, "HelpContentAsset2", "lifelinePhone");
    // No platform was chosen, and the default one dials without asking.
    EXPECT_EQ(opened(), std::vector<std::string>{"tel:131114"});
}

}  // namespace

}  // namespace frettle::infotest
