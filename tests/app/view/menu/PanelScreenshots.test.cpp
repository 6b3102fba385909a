// The two drop-down panels over the home screen as a user sees them, written as PNG files
// ($FRETTLE_SHOTS_DIR or the test's own folder) on two phone sizes.

#include "tests/app/view/menu/MenuScenario.h"

namespace frettle::menutest {
namespace {

struct ShotSize {
    int width, height;
};

void PrintTo(const ShotSize& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class PanelScreenshots : public MenuScenario, public ::testing::WithParamInterface<ShotSize> {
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
    EXPECT_EQ(
        frame.getPixel32(static_cast<int>(entry.x), static_cast<int>(entry.y) - 30) & 0xFFFFFF,
        0xFFFFFFu);
    rt::Rect logo = menu().menuPanel()->part("logoGroup")->getBounds(nullptr);
    EXPECT_EQ(frame.getPixel32(4, static_cast<int>(logo.y + logo.height) - 4) & 0xFFFFFF,
              0xF3F1EAu);
}

INSTANTIATE_TEST_SUITE_P(Phones, PanelScreenshots,
                         ::testing::Values(ShotSize{750, 1334}, ShotSize{1080, 1920}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace frettle::menutest
