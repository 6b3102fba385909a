// The home screen as a user sees it, written as PNG files ($FRETTLE_SHOTS_DIR or the test's own
// folder): locked, in the middle of the start-time reveal, and unlocked, on two phone sizes.

#include "tests/app/view/home/HomeScenario.h"

namespace frettle::hometest {
namespace {

using frettle_test::ScreenSize;

class HomeScreenshots : public HomeScenario, public ::testing::WithParamInterface<ScreenSize> {};

// Light enough to be the page, the paper or the badge's disc.
bool isLight(std::uint32_t argb) {
    return ((argb >> 16) & 0xFF) > 0xC0 && ((argb >> 8) & 0xFF) > 0xC0 && (argb & 0xFF) > 0xB0;
}

TEST_P(HomeScreenshots, LockedRevealAndUnlocked) {
    const auto size = GetParam();
    host.resize(size.width, size.height);
    const std::string suffix = std::to_string(size.width) + "x" + std::to_string(size.height);
    // 7.30pm, seen at 14:37: the ring is most of the way round.
    setLocalTime(14, 37);
    bootHome(19, 30);
    ASSERT_EQ(stateName(), FrettleStateLocked::NAME);
    host.advance(1000);
    ASSERT_TRUE(host.saveScreenshot(shotPath("home-locked-" + suffix)));

    // The page shows, the badge's centre is the light grey disc and the padlock's blue.
    const auto& frame = host.render();
    EXPECT_TRUE(isLight(frame.getPixel32(4, 4)));
    rt::Point disc = centreOf(*badge("greyCircle"));
    EXPECT_TRUE(isLight(frame.getPixel32(static_cast<int>(disc.x) - 1,
                                         static_cast<int>(disc.y) - size.height / 40)));

    pressBadge();
    host.advance(1000);
    ASSERT_TRUE(host.saveScreenshot(shotPath("home-reveal-" + suffix)));
    EXPECT_EQ(badgeText("titleWithFrettle"), "7.30pm");
    host.advance(3000);

    periodStartsIn(200);
    host.advance(3000);
    ASSERT_EQ(stateName(), FrettleStateUnlocked::NAME);
    ASSERT_TRUE(host.saveScreenshot(shotPath("home-unlocked-" + suffix)));
    // The disc is blue now.
    const auto& unlocked = host.render();
    std::uint32_t centre =
        unlocked.getPixel32(static_cast<int>(disc.x) - size.width / 12, static_cast<int>(disc.y));
    EXPECT_GT(centre & 0xFF, 0xA0u) << std::hex << centre;
    EXPECT_LT((centre >> 16) & 0xFF, 0x40u) << std::hex << centre;
}

INSTANTIATE_TEST_SUITE_P(Phones, HomeScreenshots,
                         ::testing::Values(ScreenSize{750, 1334}, ScreenSize{1080, 1920}),
                         frettle_test::sizeName);

}  // namespace
}  // namespace frettle::hometest
