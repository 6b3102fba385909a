#include <gtest/gtest.h>

#include <string>

#include "runtime/display/BitmapData.h"
#include "tests/app/view/SetFrettleScenario.h"

namespace frettle::setfrettletest {
namespace {

// Both tabs as a returning user sees them, saved (to $FRETTLE_SHOTS_DIR when set) and checked
// where the design puts colour.
struct SetFrettleShots : SetFrettleScenario {
    std::uint32_t rgbAt(rt::Point p) {
        return host.render().getPixel32(static_cast<int>(p.x), static_cast<int>(p.y)) & 0xFFFFFF;
    }
    void checkTimeTab();
    void checkDurationTab();
};

TEST_F(SetFrettleShots, BothTabs) {
    store(Settings::FRETTLE, std::string("21:30"));
    store(Settings::WORRY_DURATION, std::int64_t{900});
    boot();
    openSetFrettle();
    ASSERT_TRUE(host.saveScreenshot(shotPath("set-frettle-time")));
    checkTimeTab();

    tapOn(*screen().tabButton(1));
    host.advance(100);
    ASSERT_TRUE(host.saveScreenshot(shotPath("set-frettle-duration")));
    checkDurationTab();
}

TEST_F(SetFrettleShots, FirstUseOnATallerPhone) {
    host.resize(414, 896);
    setLocalTime(8, 5);
    boot();
    openSetFrettle();
    ASSERT_TRUE(host.saveScreenshot(shotPath("set-frettle-first-use-414x896")));
    checkTimeTab();
    rt::Point next = centreOf(*screen().nextButton());
    EXPECT_EQ(rgbAt({next.x - 40, next.y - 18}), 0x0072CEu) << "Next, filled blue";
    tapOn(*screen().nextButton());
    host.advance(100);
    ASSERT_TRUE(host.saveScreenshot(shotPath("set-frettle-duration-414x896")));
    checkDurationTab();
}

// From 3:4 (a tablet) to 9:21: the picker and the options stay between the divider under the
// tabs and the footer, and on the screen, also after the window changes size under them.
TEST_F(SetFrettleShots, ThePanelsFitFromThreeByFourToNineByTwentyOne) {
    boot();
    openSetFrettle();
    struct Size {
        int width, height;
    };
    for (Size size : {Size{768, 1024}, Size{360, 840}, Size{375, 667}, Size{600, 800}}) {
        std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(name);
        host.resize(size.width, size.height);
        host.advance(100);
        auto root = std::static_pointer_cast<rt::DisplayContainer>(screen().view());
        double top = root->part("divider")->localToGlobal({0, 0}).y;
        double bottom = root->part("footer")->localToGlobal({0, 0}).y;
        auto check = [&](const rt::DisplayObjectPtr& panel, double designHeight) {
            double y = panel->localToGlobal({0, 0}).y;
            double h = designHeight * panel->scaleY();
            EXPECT_GE(y, top - 1);
            EXPECT_LE(y + h, bottom + 1);
            double x = panel->localToGlobal({0, 0}).x;
            EXPECT_GE(x, -0.5);
            EXPECT_LE(x + 750 * panel->scaleX(), size.width + 0.5);
        };
        check(timePanel().picker(), SetTimeView::PICKER_DESIGN_HEIGHT);
        check(durationPanel().durationPart(), SetDurationView::DURATION_DESIGN_HEIGHT);
        ASSERT_TRUE(host.saveScreenshot(shotPath("set-frettle-time-" + name)));
    }
}

void SetFrettleShots::checkTimeTab() {
    EXPECT_EQ(rgbAt({20, 20}), 0x0072CEu) << "the blue header";
    // The centre row's band, left of the hour digits.
    auto band = timePanel().picker()->part("center.band")->getBounds(nullptr);
    EXPECT_EQ(rgbAt({band.x + 8, band.y + band.height / 2}), 0xE5F1FAu);
    // The hour "9" is drawn in blue somewhere in the hour column of the centre row.
    auto hours = timePanel().list(SetTimeView::HOURS)->getBounds(nullptr);
    bool blue = false;
    for (int x = static_cast<int>(hours.x); x < hours.right() && !blue; ++x)
        for (int y = static_cast<int>(band.y); y < band.bottom() && !blue; ++y) {
            std::uint32_t c = rgbAt({double(x), double(y)});
            blue = (c & 0xFF) > 0xA0 && ((c >> 16) & 0xFF) < 0x40;
        }
    EXPECT_TRUE(blue);
}

void SetFrettleShots::checkDurationTab() {
    // "15" is selected: its disc is filled blue inside the ring.
    auto fifteen = durationPanel().durationRadioButtons()[2]->getBounds(nullptr);
    EXPECT_EQ(rgbAt({fifteen.x + fifteen.width / 2, fifteen.y + fifteen.height * 0.15}), 0x0072CEu);
    auto five = durationPanel().durationRadioButtons()[0]->getBounds(nullptr);
    EXPECT_EQ(rgbAt({five.x + five.width / 2, five.y + five.height * 0.15}), 0xFFFFFFu)
        << "the others are white";
}

}  // namespace
}  // namespace frettle::setfrettletest
