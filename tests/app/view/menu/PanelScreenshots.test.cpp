// The two drop-down panels over the home screen as a user sees them, written as PNG files
// ($FRETTLE_SHOTS_DIR or the test's own folder) on two phone sizes.

#include "src/model/WorryList.h"
#include "src/view/myworries/MyWorriesListItem.h"
#include "src/view/myworries/MyWorriesView.h"
#include "tests/app/view/menu/MenuScenario.h"

namespace frettle::menutest {
namespace {

using frettle_test::ScreenSize;

// Runs each case once per phone size: the host is resized before the boot, so the screens are laid
// out at that size from the start, then taps bring up a panel and the PNGs are saved with the size
// in their names, which keeps one size from overwriting another. The case then renders a frame and
// reads a few pixels at places taken from the live layout, so a wrong colour there fails the test
// without anyone opening the pictures.
class PanelScreenshots : public MenuScenario, public ::testing::WithParamInterface<ScreenSize> {
protected:
    std::string suffix() const {
        return std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    }
};

TEST_P(PanelScreenshots, MenuOpenOverTheHomeScreen) {
    host.resize(GetParam().width, GetParam().height);
    bootMenuHome();
    ASSERT_TRUE(host.saveScreenshot(shotPath("home-header-" + suffix())));
    tapMenuButton();
    ASSERT_TRUE(menu().menuOpen());
    ASSERT_TRUE(host.saveScreenshot(shotPath("menu-open-" + suffix())));
    // The entries show on white, the logo area below them on the page colour.
    const auto& frame = host.render();
    rt::Point entry = centreOf(*menu().menuPanel()->part("historyButton"));
    // The mask drops the top byte, so only the colour is compared; the 30 pixels upward move the
    // sample off the entry's centre.
    EXPECT_EQ(
        frame.getPixel32(static_cast<int>(entry.x), static_cast<int>(entry.y) - 30) & 0xFFFFFF,
        0xFFFFFFu);
    rt::Rect logo = menu().menuPanel()->part("logoGroup")->getBounds(nullptr);
    EXPECT_EQ(frame.getPixel32(4, static_cast<int>(logo.y + logo.height) - 4) & 0xFFFFFF,
              0xF3F1EAu);
}

TEST_P(PanelScreenshots, MyWorriesAndItsFirstTimeHelpOverTheHomeScreen) {
    host.resize(GetParam().width, GetParam().height);
    bootMenuHome();
    const std::vector<std::pair<std::string, int>> worries = {
        {"The presentation on Friday", 4},
        {"Whether I left the stove on", 2},
        {"Money for the car repairs before the end of the month, and what happens if it costs "
         "more than the quote",
         1},
        {"What she meant by that message", 0}};
    for (const auto& [text, times] : worries) {
        auto w = Worry::create();
        w->setText(text);
        w->setWorryCount(times);
        w->timeStampCreation();
        send(AppEvent::ADD_WORRY, EventData{{"worry", w}});
    }
    // Four worries are more than one and the help has not been seen yet, so going home ends on the
    // help instead of the home screen.
    goHome();
    ASSERT_EQ(current(), "MyWorriesOnboardingView");
    ASSERT_TRUE(host.saveScreenshot(shotPath("my-worries-help-" + suffix())));
    // The sheet is the primary blue below the header.
    const auto& help = host.render();
    // This mask keeps the upper four bits of each channel, so small differences in shade pass:
    // 0x0072CE, for one, becomes 0x0070C0.
    EXPECT_EQ(help.getPixel32(8, GetParam().height / 2) & 0xF0F0F0, 0x0070C0u);
    host.tap(GetParam().width / 2.0, GetParam().height * 0.8);
    host.advance(1000);
    ASSERT_EQ(current(), "HomeView");

    auto* panel = AppComponent::viewAs<MyWorriesView>(ViewList::MY_WORRIES);
    ASSERT_NE(panel, nullptr);
    tapOn(*panel->toggleButton());
    host.advance(700);
    ASSERT_TRUE(panel->menuOpen());
    ASSERT_TRUE(host.saveScreenshot(shotPath("my-worries-open-" + suffix())));
    // The first row's badge is blue, the rows are white.
    auto row =
        std::dynamic_pointer_cast<MyWorriesListItem>(panel->worriesListView()->getChildItem(0));
    // Row 0 is the worry counted 4 times, the highest count, so its badge is showing; a worry with
    // a count of 0 has its badge hidden.
    ASSERT_NE(row, nullptr);
    const auto& frame = host.render();
    rt::Point badge = centreOf(*row->badge()->part("background"));
    EXPECT_EQ(
        frame.getPixel32(static_cast<int>(badge.x) - 10, static_cast<int>(badge.y) + 10) & 0xFFFFFF,
        0x0072CEu);
}

INSTANTIATE_TEST_SUITE_P(Phones, PanelScreenshots,
                         ::testing::Values(ScreenSize{750, 1334}, ScreenSize{1080, 1920}),
                         frettle_test::sizeName);

}  // namespace
}  // namespace frettle::menutest
