/*
 * Drives the about and credits screens of the running app with taps, drags and the Back key, and
 * checks which addresses open, what is reported and how the text block scrolls. The checks by
 * index rely on heard holding only the events of the action under test. Where a test needs another
 * app, it closes the first, forgets it and reopens the store, in that order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/BuildSettings.h"
#include "tests/app/view/info/InfoScenario.h"

namespace frettle::infotest {

namespace {

using AboutAndCredits = InfoScenario;

const std::string QUERY = "?utm_campaign=Frettle&utm_source=App&utm_medium=Frettle";

TEST_F(AboutAndCredits, AboutsLinkOpensTheArticle) {
    AboutView& screen = open<AboutView>(AppEvent::NAV_ABOUT);
    const auto& link = *screen.block()->asset()->part(AboutView::LINK_AREA);
    // The text is longer than the window, so the link may lie out of view and has to be scrolled
    // to; whatever the scrolling sets off is then cleared.
    bringIntoView(screen, link);
    heard.clear();
    tapOn(link);

    const std::string article = std::string(build::TALLOWBY_SITE) +
                                "/tough-times/somethings-not-right/stress-and-anxiety" + QUERY;
    EXPECT_EQ(opened(), std::vector<std::string>{article});
    // One tap gives three events in a fixed order: the sound, the Flurry event and the outbound
    // link event.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].what, SoundEvent::BUTTON_TAP);
    EXPECT_EQ(heard[1].what, "link-tallowby-anxiety");
    EXPECT_EQ(heard[1].data->get<TrackingParams>(TrackingEvent::PARAMS).at("URL"),
              TrackingValue(article));
    EXPECT_EQ(heard[2].what, article);
    EXPECT_EQ(heard[2].data->text(TrackingEvent::CATEGORY), "About Frettle");
    EXPECT_EQ(heard[2].data->text(TrackingEvent::ACTION), "Outbound Link");
}

TEST_F(AboutAndCredits, CreditsLinksBothOpenTheHomePage) {
    struct Link {
        std::string area, flurryId;
    };
    for (const Link& link : {Link{CreditsView::LINK_AREA, "link-tallowby"},
                             Link{CreditsView::LOGO_LINK_AREA, "link-tallowby-logo"}}) {
        SCOPED_TRACE(link.area);
        CreditsView& screen = open<CreditsView>(AppEvent::NAV_CREDITS);
        host.addresses().clear();
        tapOn(*screen.block()->asset()->part(link.area));
        const std::string home = std::string(build::TALLOWBY_SITE) + "/" + QUERY;
        EXPECT_EQ(opened(), std::vector<std::string>{home});
        ASSERT_EQ(heard.size(), 3u);
        EXPECT_EQ(heard[0].what, SoundEvent::BUTTON_TAP);
        EXPECT_EQ(heard[1].what, link.flurryId);
        EXPECT_EQ(heard[2].what, home);
        EXPECT_EQ(heard[2].data->text(TrackingEvent::CATEGORY), "Credits");
        // The next pass opens its screen in a fresh app, so its three events start again at index
        // 0.
        closeApp();
        forgetApp();
        openStore();
    }
}

TEST_F(AboutAndCredits, TapsOffTheLinksDoNothing) {
    AboutView& about = open<AboutView>(AppEvent::NAV_ABOUT);
    tapOn(*about.block()->asset()->part("title"));
    tapOn(*about.root()->part("header"));
    host.advance(200);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(opened().empty());
}

TEST_F(AboutAndCredits, ALongBlockScrollsWithoutSnappingAndAShortOneSpringsBack) {
    AboutView& about = open<AboutView>(AppEvent::NAV_ABOUT);
    ASSERT_TRUE(about.list()->scrollingRequired());
    dragList(-137);
    EXPECT_NEAR(about.list()->scroll(), -137, 1) << "the text stays where the finger left it";
    dragList(-5000);
    // Scroll runs from 0 down to the window height minus the content size, which is negative for a
    // long block: a window of 400 with 1000 of text would end at -600.
    double end = about.list()->scrollWindow().height - about.list()->contentSize();
    EXPECT_NEAR(about.list()->scroll(), end, 0.5) << "no further than the end";
    dragList(+5000);
    EXPECT_NEAR(about.list()->scroll(), 0, 0.5);
    closeApp();
    forgetApp();
    openStore();

    CreditsView& credits = open<CreditsView>(AppEvent::NAV_CREDITS);
    // With nothing to scroll, the drag may pull the block along, but it must return to 0.
    ASSERT_FALSE(credits.list()->scrollingRequired());
    dragList(-120);
    EXPECT_NEAR(credits.list()->scroll(), 0, 0.5) << "back to its top";
}

TEST_F(AboutAndCredits, EachScreenReportsItselfAndGoesHomeOnBack) {
    struct Screen {
        std::string request, name, flurryId, gaName;
    };
    for (const Screen& s :
         {Screen{AppEvent::NAV_ABOUT, "AboutView", "screen-about", "About Frettle"},
          Screen{AppEvent::NAV_CREDITS, "CreditsView", "screen-credits", "Credits"}}) {
        SCOPED_TRACE(s.name);
        boot();
        heard.clear();
        send(s.request);
        host.advance(1500);
        ASSERT_EQ(current(), s.name);
        EXPECT_EQ(what(TrackingEvent::FLURRY_EVENT), std::vector<std::string>{s.flurryId});
        EXPECT_EQ(what(TrackingEvent::GA_SCREEN_VIEW), std::vector<std::string>{s.gaName});
        heard.clear();
        host.key(rt::Keys::BACK);
        // Checked without advancing the clock: the Back report goes out with the key press itself,
        // before the change to the home screen.
        ASSERT_EQ(what(TrackingEvent::GA_EVENT), std::vector<std::string>{"Back"});
        EXPECT_EQ(last(TrackingEvent::GA_EVENT)->data->text(TrackingEvent::CATEGORY), s.gaName);
        host.advance(1500);
        EXPECT_EQ(current(), "HomeView");
        closeApp();
        forgetApp();
        openStore();
    }
}

}  // namespace

}  // namespace frettle::infotest
