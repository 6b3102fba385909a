// The screenshot tour's walk through the app, run headless as `./frettle shots` runs it: every
// step must reach its screen with the input it scripts, and every picture must show something
// new. A screen that stops answering a tap, a swipe or typing the way the tour drives it fails
// here before anyone looks at stale pictures.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "tests/support/TempDir.h"
#include "tools/shots/Tour.h"

namespace {

using frettle::shots::TourApp;

std::vector<std::uint32_t> pixels(const rt::BitmapData& frame) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(frame.width()) * frame.height());
    for (int y = 0; y < frame.height(); ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * frame.width()],
                    frame.data() + static_cast<std::ptrdiff_t>(y) * frame.stride(),
                    static_cast<std::size_t>(frame.width()) * 4);
    return out;
}

std::size_t distinct(const std::vector<std::uint32_t>& picture) {
    std::unordered_set<std::uint32_t> seen(picture.begin(), picture.end());
    return seen.size();
}

double changedShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    // A window of another size (the resized pictures and back) is a new picture whole.
    if (a.size() != b.size()) return 1;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i];
    return static_cast<double>(changed) / static_cast<double>(a.size());
}

TEST(ShotsTour, EveryStepReachesItsScreenAndShowsSomethingNew) {
    for (auto [width, height] : {std::pair{375, 667}, std::pair{360, 640}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        frettle_test::TempDir data;
        TourApp app(width, height, 1.0, data.path());
        std::vector<std::uint32_t> previous;
        std::string previousName = "the empty stage";
        for (const auto& step : frettle::shots::tourSteps()) {
            std::string why;
            ASSERT_TRUE(step.act(app, why)) << step.name << ": " << why;
            auto picture = pixels(app.host().render());
            // Art, text and anti-aliasing, not a flat fill.
            EXPECT_GE(distinct(picture), 16u) << step.name << " looks blank";
            // A sliver of change (a caret) is not a new state of the screen.
            if (!previous.empty()) {
                EXPECT_GT(changedShare(previous, picture), 0.002)
                    << step.name << " shows the same as " << previousName;
            }
            previous = std::move(picture);
            previousName = step.name;
        }
    }
}

}  // namespace
