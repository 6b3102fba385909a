// The main menu through a finger on the screen: opening and closing, the entries and what they
// report, the logo area, the back key, and the panel after the window changes size.

#include "tests/app/view/menu/MenuScenario.h"

#include "runtime/event/InputEvents.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"

namespace frettle::menutest {
namespace {

using MenuPanel = MenuScenario;

TEST_F(MenuPanel, IsHiddenUntilTheFirstHomeScreenThenOpensAndClosesByItsButton) {
    boot();
    EXPECT_FALSE(menu().view()->visible());
    setPeriod(15, 0);
    goHome();
    menuStandIns();
    hearRequests({AppEvent::MENU_CLOSED});
    EXPECT_TRUE(menu().view()->visible());
    EXPECT_FALSE(menu().menuPanel()->visible());
    // Closed, the panel hangs one pixel clear of the top.
    rt::Rect closed = menu().menuPanel()->getBounds(nullptr);
    EXPECT_NEAR(closed.y + closed.height, -1, 0.01);

    tapOn(*menu().menuButton());
    EXPECT_TRUE(menu().menuOpen());
    EXPECT_FALSE(uiEnabled());  // while it moves
    host.advance(700);
    EXPECT_TRUE(uiEnabled());
    EXPECT_TRUE(menu().menuPanel()->visible());
    EXPECT_EQ(menu().menuButton()->clip()->part<rt::Clip>("icon")->currentFrame(), 20);
    rt::Rect open = menu().menuPanel()->getBounds(nullptr);
    rt::Rect header = menu().asset()->part("headerBackground")->getBounds(nullptr);
    EXPECT_NEAR(open.y, header.y + header.height, 0.5);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::MENU_OPEN), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::MENU_SCREEN), 1);
    auto* opened = last(TrackingEvent::GA_EVENT, GATrackingId::MENU_SCREEN);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(field(opened, TrackingEvent::CATEGORY), "Home");
    EXPECT_EQ(field(opened, TrackingEvent::ACTION), "Open");

    heard.clear();
    tapMenuButton();
    EXPECT_FALSE(menu().menuOpen());
    EXPECT_FALSE(menu().menuPanel()->visible());
    EXPECT_FALSE(menu().asset()->part("headerBackground")->visible());
    EXPECT_EQ(menu().menuButton()->clip()->part<rt::Clip>("icon")->currentFrame(), 1);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::MENU_CLOSE), 1);
    EXPECT_EQ(count(AppEvent::MENU_CLOSED), 1);
    // Closed over the home screen, the home screen reports itself again.
    EXPECT_EQ(what(TrackingEvent::GA_SCREEN_VIEW), std::vector<std::string>{"Home"});
    EXPECT_EQ(field(last(TrackingEvent::GA_EVENT), TrackingEvent::ACTION), "Close");
}

TEST_F(MenuPanel, HistoryFromTheHomeScreen) {
    bootMenuHome();
    tapMenuButton();
    heard.clear();
    tapEntry("historyButton");

    EXPECT_EQ(count(AppEvent::NAV_HISTORY), 1);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP), 1);
    auto* flurry = last(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::MENU);
    ASSERT_NE(flurry, nullptr);
    const auto& params = flurry->data->get<TrackingParams>(TrackingEvent::PARAMS);
    EXPECT_EQ(trackingText(params.at(MenuView::FLURRY_DESTINATION)), "history");
    EXPECT_EQ(trackingText(params.at(MenuView::FLURRY_ORIGIN)), "screen-home");
    auto* tapped = last(TrackingEvent::GA_EVENT, "History");
    ASSERT_NE(tapped, nullptr);
    EXPECT_EQ(field(tapped, TrackingEvent::CATEGORY), "Menu");
    EXPECT_EQ(field(tapped, TrackingEvent::ACTION), "Tapped");
    // The new screen reports itself; the menu sends no screen view as it closes.
    EXPECT_TRUE(what(TrackingEvent::GA_SCREEN_VIEW).empty());
    EXPECT_FALSE(menu().menuOpen());
    EXPECT_EQ(current(), "HistoryView");
}

TEST_F(MenuPanel, ALogoAreaTapClosesWithoutGoingAnywhere) {
    bootMenuHome();
    tapMenuButton();
    heard.clear();
    tapEntry("logoGroup");

    EXPECT_FALSE(menu().menuOpen());
    EXPECT_EQ(current(), "HomeView");
    for (const auto& entry : MenuView::entries()) EXPECT_EQ(count(entry.event), 0) << entry.part;
    auto* closed = last(TrackingEvent::GA_EVENT, GATrackingId::MENU_SCREEN);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(field(closed, TrackingEvent::CATEGORY), "Home");
    EXPECT_EQ(field(closed, TrackingEvent::ACTION), "Close");
    auto* flurry = last(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::MENU);
    ASSERT_NE(flurry, nullptr);
    const auto& params = flurry->data->get<TrackingParams>(TrackingEvent::PARAMS);
    EXPECT_EQ(params.count(MenuView::FLURRY_DESTINATION), 0u);
    EXPECT_EQ(trackingText(params.at(MenuView::FLURRY_ORIGIN)), "screen-home");
    EXPECT_EQ(what(TrackingEvent::GA_SCREEN_VIEW), std::vector<std::string>{"Home"});
}

TEST_F(MenuPanel, HomeOnTheHomeScreenPresentsANewHomeScreen) {
    bootMenuHome();
    HomeView* first = &home();
    tapMenuButton();
    tapEntry("homeButton", 3000);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
    EXPECT_EQ(current(), "HomeView");
    EXPECT_NE(&home(), first);
}

TEST_F(MenuPanel, TheBackKeyClosesAnOpenMenuAndOtherwiseReachesTheScreen) {
    bootMenuHome();
    tapMenuButton();
    heard.clear();
    EXPECT_FALSE(host.key(rt::Keys::BACK));  // consumed
    host.advance(700);
    EXPECT_FALSE(menu().menuOpen());
    EXPECT_EQ(current(), "HomeView");
    auto* closed = last(TrackingEvent::GA_EVENT, GATrackingId::MENU_SCREEN);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(field(closed, TrackingEvent::CATEGORY), "Home");
    EXPECT_EQ(field(closed, TrackingEvent::ACTION), "Close");

    // Closed on the home screen, the key leaves the app.
    EXPECT_TRUE(host.key(rt::Keys::BACK));
    EXPECT_EQ(current(), "HomeView");

    // On another screen it reaches that screen, unless the menu is open over it.
    tapMenuButton();
    tapEntry("settingsButton", 1500);
    ASSERT_EQ(current(), "SettingsView");
    EXPECT_FALSE(host.key(rt::Keys::BACK));
    EXPECT_EQ(g_backPresses, 1);
    tapMenuButton();
    ASSERT_TRUE(menu().menuOpen());
    EXPECT_FALSE(host.key(rt::Keys::BACK));
    host.advance(700);
    EXPECT_EQ(g_backPresses, 1);
    EXPECT_FALSE(menu().menuOpen());
}

TEST_F(MenuPanel, ButtonAndEntriesIgnoreTapsWhileItMoves) {
    bootMenuHome();
    tapOn(*menu().menuButton());
    host.advance(100);
    tapOn(*menu().menuButton());  // mid-opening
    host.advance(700);
    EXPECT_TRUE(menu().menuOpen());
    EXPECT_TRUE(log.contains("ignored menu button click, ui disabled"));
    tapOn(*menu().menuButton());
    host.advance(100);
    tapOn(*menu().menuPanel()->part("historyButton"));  // mid-closing
    host.advance(700);
    EXPECT_EQ(count(AppEvent::NAV_HISTORY), 0);
    EXPECT_FALSE(menu().menuOpen());
}

// Entries whose screens the app does not have yet leave the screen as it is and say so once.
TEST_F(MenuPanel, AnEntryWithoutItsScreenChangesNothing) {
    bootHome();
    restoreMenuScreens();
    ViewRegistry::remove<CreditsView>();  // as the app was until the credits were built
    log.clear();
    tapMenuButton();
    tapEntry("creditsButton", 1500);
    EXPECT_EQ(current(), "HomeView");
    int lines = 0;
    for (const auto& line : log.lines())
        lines += line.find("cannot present CreditsView") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// The closed panel stays just above the screen, and the picture taps land on is the panel as
// laid out now, so every entry still opens its own screen.
class MenuAfterResize : public MenuScenario,
                        public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(MenuAfterResize, EveryEntryStillOpensItsOwnScreen) {
    bootMenuHome();
    tapMenuButton();
    tapMenuButton();  // the picture has been shown once
    auto [width, height] = GetParam();
    host.resize(width, height);
    host.advance(100);
    rt::Rect closed = menu().menuPanel()->getBounds(nullptr);
    EXPECT_NEAR(closed.y + closed.height, -1, 0.01);
    ASSERT_TRUE(menu().panelPicture());
    EXPECT_EQ(menu().panelPicture()->bitmapData()->width(), width);

    for (const auto& entry : MenuView::entries()) {
        SCOPED_TRACE(entry.part);
        if (current() != "HomeView") {
            send(AppEvent::NAV_HOME);
            host.advance(3000);
        }
        heard.clear();
        tapMenuButton();
        ASSERT_TRUE(menu().menuOpen());
        tapEntry(entry.part, 1500);
        EXPECT_EQ(count(entry.event), 1);
        for (const auto& other : MenuView::entries())
            if (other.event != entry.event) {
                EXPECT_EQ(count(other.event), 0) << other.part;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuAfterResize,
                         ::testing::Values(std::pair{320, 568}, std::pair{540, 960},
                                           std::pair{600, 800}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace frettle::menutest
