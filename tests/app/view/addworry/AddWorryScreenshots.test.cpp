// Pictures of the add-worry screen for looking at: empty, with a worry typed, folding into the
// tick, and the confirmation panel, on two screen shapes. Each also checks the pixels that say
// the picture is the right one.

#include "tests/app/view/addworry/AddWorryScenario.h"

#include <cstdint>

#include "runtime/display/BitmapData.h"

namespace frettle::addworrytest {
namespace {

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(std::uint32_t argb) {
    return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
}

bool near(Rgb a, std::uint32_t rgb, int tolerance = 24) {
    Rgb b = rgbOf(rgb);
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

struct AddWorryScreenshots : AddWorryScenario, ::testing::WithParamInterface<std::pair<int, int>> {
    int width() const { return GetParam().first; }
    int height() const { return GetParam().second; }
    std::string name(const std::string& what) const {
        return "addworry-" + std::to_string(width()) + "x" + std::to_string(height()) + "-" + what;
    }
    void shot(const std::string& what) { ASSERT_TRUE(host.saveScreenshot(shotPath(name(what)))); }
    // Whether any pixel of the rectangle (stage pixels) is near the colour.
    bool anyNear(const rt::Rect& area, std::uint32_t rgb, int tolerance = 24) {
        const rt::BitmapData& frame = host.render();
        for (int y = int(area.y); y < int(area.bottom()); ++y)
            for (int x = int(area.x); x < int(area.right()); ++x)
                if (near(rgbOf(frame.getPixel32(x, y)), rgb, tolerance)) return true;
        return false;
    }
    Rgb at(double x, double y) { return rgbOf(host.render().getPixel32(int(x), int(y))); }
};

TEST_P(AddWorryScreenshots, EmptyTypedFoldingAndSaved) {
    host.resize(width(), height());
    openAddWorry();
    host.advance(1000);
    shot("empty");
    rt::Rect promptArea = screen().placeholder()->part("text")->getBounds(nullptr);
    promptArea.height = std::min(promptArea.height, 60.0);
    EXPECT_TRUE(anyNear(promptArea, 0x6B6E71, 40)) << "the prompt is grey";
    EXPECT_FALSE(anyNear(promptArea, 0x0072CE, 30)) << "and nothing blue is written yet";

    type("I might not finish the report before Friday and my manager will be upset");
    host.advance(500);
    shot("typed");
    rt::Rect field = screen().nativeText()->nativeField()->viewPort();
    field.height = std::min(field.height, 120.0);
    EXPECT_TRUE(anyNear(field, 0x0072CE, 40)) << "the typed text is blue";
    // OK, enabled, is the filled blue button.
    rt::Point ok = centreOf(*screen().okButton());
    EXPECT_TRUE(
        near(at(ok.x - 0.3 * screen().okButton()->getBounds(nullptr).width, ok.y), 0x0072CE));

    pressOk();
    host.advance(300);
    shot("folding-300");
    host.advance(300);
    shot("folding-600");
    host.advance(250);
    shot("folding-850");
    host.advance(1000);
    shot("saved");
    // The panel fills the lower part of the screen in blue; the folded sheet sits on its edge
    // with the blue tick sticker.
    EXPECT_TRUE(near(at(10, height() - 10), 0x0072CE));
    EXPECT_TRUE(near(at(10, 0.27 * height() + 20), 0x0072CE));
    EXPECT_TRUE(near(at(10, 0.27 * height() - 20), 0xF3F1EA))
        << "above the panel, the page backdrop";
    // Just above the panel's edge, on the folded paper: the upper half of the sticker.
    rt::Rect sticker{width() / 2.0 - 8, 0.27 * height() - 8, 16, 5};
    EXPECT_TRUE(anyNear(sticker, 0x0072CE, 40)) << "the tick sticker";
}

INSTANTIATE_TEST_SUITE_P(Screens, AddWorryScreenshots,
                         ::testing::Values(std::make_pair(375, 667), std::make_pair(360, 780)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace frettle::addworrytest
