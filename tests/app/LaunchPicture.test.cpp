// From its first frame the window shows the splash's picture, the logo on the page background,
// and the splash takes its place without one pixel changing.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/view/StartUpView.h"
#include "tests/support/AppScenario.h"

namespace {

using frettle_test::AppScenarioBase;

// One frame at 60 a second, about 16.67 ms.
constexpr double FRAME_MS = 1000.0 / 60;

// A copy of a rendered frame's pixels, so that it can be compared with frames rendered later.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    static Picture of(const rt::BitmapData& b) {
        Picture p{b.width(), b.height(), {}};
        p.pixels.reserve(static_cast<std::size_t>(b.width()) * b.height());
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) p.pixels.push_back(b.getPixel32(x, y));
        return p;
    }
    // Pictures of different sizes count as different in all of this picture's pixels, which also
    // keeps the loop from reading past the end of the smaller one.
    std::size_t differingPixels(const Picture& o) const {
        if (width != o.width || height != o.height) return pixels.size();
        std::size_t n = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) n += pixels[i] != o.pixels[i];
        return n;
    }
    // Compares colour only; the mask drops the alpha byte.
    std::size_t count(std::uint32_t rgb) const {
        std::size_t n = 0;
        for (auto p : pixels) n += (p & 0xFFFFFFu) == rgb;
        return n;
    }
};

struct LaunchCase {
    int width, height;
    // A resize during the start-up, before the splash comes.
    std::optional<std::pair<int, int>> resizedTo;
};

class LaunchPicture : public AppScenarioBase, public ::testing::WithParamInterface<LaunchCase> {
public:
    LaunchPicture() : AppScenarioBase(GetParam().width, GetParam().height) {}
};

TEST_P(LaunchPicture, TheFirstFrameIsTheSplashAndTheHandOverChangesNothing) {
    const LaunchCase& c = GetParam();
    startApp();
    host.advance(FRAME_MS);
    Picture first = Picture::of(host.render());
    // The logo's round sticker in the primary blue, on the page background.
    EXPECT_GT(first.count(0x0072CEu), 500u) << "the first frame has no logo";
    EXPECT_GT(first.count(host.stage().backgroundColor() & 0xFFFFFFu), first.pixels.size() / 2);
    ASSERT_TRUE(main->showsLaunchPicture());

    // Set by the listener below, which holds it by reference, and read by the frame loop as its
    // end condition.
    bool completed = false;
    main->dispatcher()->addEventListener(frettle::AppEvent::START_UP_COMPLETE,
                                         [&](rt::Event&) { completed = true; });
    // The resize changes the size of every later frame, so the reference picture is taken again,
    // one frame after it.
    if (c.resizedTo) {
        host.advance(FRAME_MS);
        host.resize(c.resizedTo->first, c.resizedTo->second);
        host.advance(FRAME_MS);
        first = Picture::of(host.render());
        EXPECT_GT(first.count(0x0072CEu), 500u) << "no logo after the resize";
    }
    int splashFrames = 0;
    // At most 600 frames, which is ten seconds of app time. If the start-up has not completed by
    // then, the check after the loop fails.
    for (int frame = 0; frame < 600 && !completed; ++frame) {
        host.advance(FRAME_MS);
        Picture now = Picture::of(host.render());
        // Checked on every frame, before and during the splash, so a single blank frame at the
        // hand-over is caught.
        ASSERT_EQ(now.differingPixels(first), 0u)
            << "frame " << frame << " differs from the launch picture (" << current() << ")";
        if (current() == "StartUpView") {
            ++splashFrames;
            EXPECT_FALSE(main->showsLaunchPicture()) << "the splash shows alone";
        }
    }
    EXPECT_TRUE(completed);
    // More than a second of splash. Without this the test could pass on the launch picture alone.
    EXPECT_GT(splashFrames, 60) << "the splash itself was on the screen";
}

// Three sizes left as they are, then one that grows from 375 × 667 to 540 × 960 during the
// start-up.
INSTANTIATE_TEST_SUITE_P(Sizes, LaunchPicture,
                         ::testing::Values(LaunchCase{375, 667, {}}, LaunchCase{750, 1334, {}},
                                           LaunchCase{1080, 1920, {}},
                                           LaunchCase{375, 667, std::pair{540, 960}}));

}  // namespace
