#include <gtest/gtest.h>

#include <string>

#include "runtime/display/BitmapData.h"
#include "tests/app/view/intro/IntroScenario.h"

namespace frettle::introtest {
namespace {

// The unfolded logo sheet and the four pages, saved (to $FRETTLE_SHOTS_DIR when set) and
// checked where the design puts colour.
struct IntroShots : IntroScenario {
    std::uint32_t rgbAt(rt::Point p) {
        return host.render().getPixel32(static_cast<int>(p.x), static_cast<int>(p.y)) & 0xFFFFFF;
    }
    static constexpr std::uint32_t BLUE = 0x0072CE;
    static constexpr std::uint32_t WHITE = 0xFFFFFF;
};

TEST_F(IntroShots, LogoSheetAndTheFourPages) {
    bootToIntro();
    ASSERT_TRUE(advanceUntil([this] {
        return sharedPaper().anim()->currentFrame() == Paper::OPEN_FRAME &&
               !sharedPaper().animating();
    }));
    ASSERT_TRUE(host.saveScreenshot(shotPath("intro-logo")));
    EXPECT_EQ(rgbAt({8, 8}), BLUE) << "the backdrop";
    EXPECT_EQ(rgbAt({8, 660}), BLUE) << "no footer yet";
    rt::Point sheet{sharedPaper().asset()->x(), sharedPaper().asset()->y()};
    // The open sheet's paper between the logo and the edge, then the logo's blue face.
    EXPECT_EQ(rgbAt({sheet.x - 60, sheet.y + 55}), WHITE) << "paper";
    EXPECT_EQ(rgbAt({sheet.x, sheet.y - 25}), BLUE) << "the logo's face";

    ASSERT_TRUE(advanceUntil([this] { return intro().helpView() && !intro().paper(); }));
    host.advance(100);
    const char* names[] = {"intro-page-1-welcome", "intro-page-2-set-time",
                           "intro-page-3-add-worry", "intro-page-4-start"};
    for (int page = 0; page < IntroHelpView::PAGE_COUNT; ++page) {
        SCOPED_TRACE(names[page]);
        if (page > 0) {
            tapDot(page);
            host.advance(800);
        }
        ASSERT_TRUE(host.saveScreenshot(shotPath(names[page])));
        rt::Point art = IntroHelpPage::artCentre();
        EXPECT_EQ(rgbAt({8, 8}), BLUE);
        // Every page shows white art at its centre: a sheet, or the clock's face.
        EXPECT_EQ(rgbAt({art.x - 28, art.y + 28}), WHITE);
        rt::Point skip = centreOf(*intro().skipButton());
        EXPECT_EQ(rgbAt({skip.x - 40, skip.y - 15}), WHITE) << "the Skip button";
        rt::Point dot =
            centreOf(*pages().pageIndicator()->buttons()[static_cast<std::size_t>(page)]);
        EXPECT_EQ(rgbAt(dot), WHITE) << "the dot of the page shown";
    }

    // The toggle: an empty ring, then a filled disc with its tick.
    rt::Rect toggle = intro().dontShowButton()->getBounds(nullptr);
    const double s = toggle.height / 76;
    rt::Point inside{toggle.x + 38 * s, toggle.y + 24 * s};
    EXPECT_EQ(rgbAt(inside), BLUE);
    tapOn(*intro().dontShowButton());
    host.advance(50);
    ASSERT_TRUE(host.saveScreenshot(shotPath("intro-dont-show-selected")));
    EXPECT_EQ(rgbAt(inside), WHITE);
}

}  // namespace
}  // namespace frettle::introtest
