// Part of a worry's life in the real executable's SDL2 window on a private X server, through real
// X input (the XTEST extension, as a person's mouse and keyboard arrive): the intro skipped, the
// review started in the period, a swipe to the second worry and a click that grows it, Ctrl and
// the wheel scrunching it into a ball, and a flick of the mouse throwing it away. Where to point
// comes from the same app laid out on the headless host at the window's size; what happened is
// read from the store once the window is closed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "runtime/store/Storage.h"
#include "src/model/Settings.h"
#include "src/model/Worry.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/view/home/HomeView.h"
#include "src/view/intro/IntroView.h"
#include "src/view/review/ReviewView.h"
#include "tests/support/AppScenario.h"
#include "tests/support/AppWindow.h"
#include "tools/harness/ChildProcess.h"
#include "tools/harness/XClient.h"

namespace {

using frettle::Settings;
using frettle::harness::ChildProcess;
using frettle::harness::WindowImage;

constexpr int WALK_WIDTH = 375;
constexpr int WALK_HEIGHT = 667;
const std::string WALK_FIRST = "The boiler makes that noise again";
const std::string WALK_SECOND = "Whether I locked the back door";

// Where the walk points, found on the headless host.
struct WalkPoints {
    rt::Point skip, start, page;
};

struct WindowWalk : frettle_test::WithAppWindow<frettle_test::AppScenarioBase> {
    WindowWalk() : WithAppWindow(WALK_WIDTH, WALK_HEIGHT) {}

    // The period begins a minute ago on the wall clock, so the review can start at once. The
    // app runs in UTC, as the headless host does here.
    static std::string periodStartingAMinuteAgo(rt::LocalDateTime& now) {
        std::time_t t = std::time(nullptr) - 60;
        std::tm utc{};
        gmtime_r(&t, &utc);
        now = rt::LocalDateTime{.year = utc.tm_year + 1900,
                                .month = utc.tm_mon + 1,
                                .day = utc.tm_mday,
                                .hour = utc.tm_hour,
                                .minute = utc.tm_min,
                                .second = 30};
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", utc.tm_hour, utc.tm_min);
        return text;
    }

    // The same data and the same screens on the headless host: where the skip button, "Start
    // Frettle" and the review's page are. The folder it leaves is the window app's data.
    WalkPoints layOut() {
        WalkPoints points;
        rt::LocalDateTime now;
        std::string period = periodStartingAMinuteAgo(now);
        host.clock().setTimeZone("UTC");
        host.clock().setLocal(now);
        store(Settings::FRETTLE, period);
        store(Settings::WORRY_DURATION, std::int64_t{900});
        store(Settings::FRETTLE_HELP_VIEWED, std::int64_t{1});
        store(Settings::MY_WORRIES_HELP_VIEWED, std::int64_t{1});
        startApp();
        waitForScreen("IntroView");
        addWorry(WALK_FIRST, 3);
        addWorry(WALK_SECOND, 1);
        auto& intro = screen<frettle::IntroView>();
        waitFor([&] { return intro.isDisplayingHelp(); });
        host.advance(1000);
        points.skip = centreOf(*intro.skipButton()->asset());
        host.mouseDown(points.skip.x, points.skip.y);
        host.advance(80);
        host.mouseUp(points.skip.x, points.skip.y);
        host.advance(4000);
        auto* homeView = currentAs<frettle::HomeView>();
        if (!homeView || !homeView->isFrettle())
            throw std::logic_error("no home in the period; showing " + current());
        points.start = centreOf(*homeView->worryButton()->asset());
        tapOn(*homeView->worryButton()->asset());
        host.advance(3000);
        auto* review = currentAs<frettle::ReviewView>();
        if (!review) throw std::logic_error("no review; showing " + current());
        points.page = centreOf(*review->asset()->part("expandedPaperSize"));
        closeApp();
        forgetApp();
        std::filesystem::create_directories(std::filesystem::path(dataDir()).parent_path());
        std::filesystem::copy(dir.path(), dataDir(), std::filesystem::copy_options::recursive);
        return points;
    }

    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    std::optional<WindowImage> look() { return x().capture(window); }
    // Waits until the window has shown the same picture for a second (three looks 400 ms
    // apart): what moved has come to rest.
    void settle(ChildProcess& app, const std::string& step) {
        std::optional<WindowImage> before = look();
        int same = 0;
        bool still = app.waitUntil(
            [&] {
                pause(400);
                auto now = look();
                same = now && before && now->pixels == before->pixels ? same + 1 : 0;
                before = now;
                return same >= 2;
            },
            START_TIMEOUT_MS, 10);
        ASSERT_TRUE(still) << step << ": the window never came to rest";
        if (before) keepForALook(*before, "window-walk-" + step);
    }
    void moveTo(rt::Point p) {
        ASSERT_TRUE(x().pointerTo(window, int(p.x), int(p.y))) << x().lastError();
    }
    void click(rt::Point p) {
        moveTo({p.x - 1, p.y});
        pause(50);
        moveTo(p);
        pause(50);
        ASSERT_TRUE(x().button(1, true));
        pause(80);
        ASSERT_TRUE(x().button(1, false));
    }
    // Share of the pixels that differ between two pictures of the window.
    static double changed(const WindowImage& a, const WindowImage& b) {
        if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 1;
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
        return static_cast<double>(n) / static_cast<double>(a.pixels.size());
    }
    // A click on a button that leads to another screen, clicked again (as a person would) while
    // the screen still takes no input as its transition ends; at most four times.
    void clickThrough(ChildProcess& app, rt::Point p, const std::string& step) {
        auto before = look();
        ASSERT_TRUE(before);
        for (int attempt = 0; attempt < 4; ++attempt) {
            click(p);
            if (app.waitUntil(
                    [&] {
                        auto now = look();
                        return now && changed(*before, *now) > 0.2;
                    },
                    2500))
                return;
        }
        FAIL() << step << ": four clicks and the screen did not change\n" << app.err();
    }
    // The left button held from `from` while the pointer moves by (dx, dy) in `steps` moves a
    // frame apart, let go while still moving.
    void dragBy(rt::Point from, double dx, double dy, int steps) {
        moveTo(from);
        ASSERT_TRUE(x().button(1, true));
        for (int i = 1; i <= steps; ++i) {
            pause(16);
            moveTo({from.x + dx * i / steps, from.y + dy * i / steps});
        }
        ASSERT_TRUE(x().button(1, false));
    }

    // What the window app stored under `key`.
    nlohmann::json windowStoredList(const std::string& key) {
        rt::Storage storage(dataDir());
        return frettle_test::storedWorriesIn(storage.local(Settings::STORE_NAME).load(key));
    }

    unsigned long window = 0;
};

TEST_F(WindowWalk, ReviewSwipeGrowScrunchWithCtrlAndTheWheelAndFlickWithTheMouse) {
    WalkPoints points = layOut();
    auto app = launchApp({"--size", "375x667"}, {{"TZ", "UTC"}});
    ASSERT_TRUE(app);
    window = waitForWindow(*app);
    ASSERT_NE(window, 0u);
    // The splash and the intro's sheet, then Skip.
    pause(5000);
    settle(*app, "intro");
    clickThrough(*app, points.skip, "skip");
    pause(1500);
    settle(*app, "home");
    clickThrough(*app, points.start, "start");
    pause(1500);
    settle(*app, "review");

    // A swipe left brings the second worry; a click grows it.
    dragBy(points.page, -WALK_WIDTH * 0.5, 0, 8);
    pause(1000);
    settle(*app, "second-worry");
    click(points.page);
    pause(800);
    settle(*app, "expanded");

    // Ctrl held and the wheel turned down: the page crumples into a ball.
    moveTo(points.page);
    ASSERT_TRUE(x().key("Control_L", true));
    for (int notch = 0; notch < 5; ++notch) {
        ASSERT_TRUE(x().button(5, true));
        ASSERT_TRUE(x().button(5, false));
        pause(30);
    }
    ASSERT_TRUE(x().key("Control_L", false));
    pause(800);
    settle(*app, "ball");

    // A fast throw upwards with the mouse.
    dragBy(points.page, 0, -WALK_HEIGHT * 0.45, 6);
    pause(3500);
    settle(*app, "flicked");

    ASSERT_TRUE(x().requestClose(window)) << x().lastError();
    expectCleanExit(*app, "after the close button");

    // The second worry let go as a ball; the first still waits.
    bool archived = false;
    for (const auto& w : windowStoredList(Settings::HISTORY))
        if (w.value("text", "") == WALK_SECOND) {
            archived = true;
            EXPECT_EQ(w.value("status", ""), "Scrunched");
        }
    EXPECT_TRUE(archived) << "the thrown worry is not in the history\n" << app->err();
    auto open = windowStoredList(Settings::WORRIES);
    ASSERT_EQ(open.size(), 1u) << open.dump();
    EXPECT_EQ(open[0].value("text", ""), WALK_FIRST);
}

}  // namespace
