/*
 * Drives the app's start-up on a headless host, one frame at a time, and checks what has happened
 * by a given frame. The fixture owns the host, a log capture and the app root; adding the root to
 * the stage sets the queue of start-up actions going, and the tests read progress from the pending
 * count, the captured log and the children of the root. Registries and device metrics outlive a
 * single test, so they are cleared around it. Separate tests cover screen scales, version text and
 * the window icon without running a start-up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "runtime/util/Log.h"
#include "src/Main.h"
#include "src/Version.h"
#include "src/core/AppComponent.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"

using namespace frettle;

namespace {

// Ten lines stand here for twelve actions, so a check against this list can ask for rising
// positions in the log but not for adjacent ones.
const std::vector<std::string> ACTION_LINES = {
    "Initing Models...",         "Initing Notifications...",
    "Initing Sounds...",         "Initing Views...",
    "Initing PaperAnimation...", "Initing Resize Handler...",
    "Initing Flurry...",         "Initing AppLock and Phone controllers...",
    "Initing Facebook...",       "Initing GoogleAnalytics...",
};

// The capture is declared before the root, so it is already listening when a test creates the app.
struct StartUp : ::testing::Test {
    rt::HeadlessHost host{375, 667};
    rt::log::Capture log;
    std::shared_ptr<Main> main;

    void SetUp() override { AppComponent::clearRegistries(); }
    // The root leaves the stage and is released while the host still exists; the device and
    // registries are cleared after that, once the app can no longer use them.
    void TearDown() override {
        if (main) main->removeFromParent();
        main.reset();
        Device::reset();
        AppComponent::clearRegistries();
    }
    // Index of the first captured line equal to `line`, or -1.
    int lineIndex(const std::string& line) const {
        const auto& lines = log.lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line) return static_cast<int>(i);
        // As -1 is below any real position, a missing line also fails the "later than the previous
        // one" check.
        return -1;
    }
};

TEST_F(StartUp, WaitsForTheStageThenRunsOneActionEverySixthFrame) {
    main = Main::create();
    // A frame passes with the root created but not yet on the stage, which shows that creation
    // alone starts nothing.
    host.frame();
    EXPECT_TRUE(log.lines().empty()) << "nothing starts before the root is on the screen";
    host.stage().addChild(main);
    int versionLine = lineIndex("Version.buildNumber " + Version::buildNumber());
    EXPECT_GE(versionLine, 0);

    std::vector<int> actionFrames;
    std::size_t pending = main->pendingActions();
    ASSERT_EQ(pending, 12u);
    int startFrame = -1;
    for (int frame = 1; frame <= 90; ++frame) {
        host.frame();
        // A frame is noted when the count changes, not per action: two actions in one frame would
        // leave the list shorter than twelve and fail the comparison.
        if (main->pendingActions() != pending) {
            pending = main->pendingActions();
            actionFrames.push_back(frame);
        }
        if (startFrame < 0 && main->startUpFinished()) startFrame = frame;
    }
    std::vector<int> expected;
    for (int k = 1; k <= 12; ++k) expected.push_back(6 * k);
    EXPECT_EQ(actionFrames, expected);
    // The last action runs at frame 72 (6 * 12); the finish comes one more six-frame interval
    // later, at 78. The loop runs on to 90 so that a late finish is reported with its frame.
    EXPECT_EQ(startFrame, 78);
    // The log lines come in the order of the actions, and "start" last.
    int previous = versionLine;
    for (const auto& line : ACTION_LINES) {
        int at = lineIndex(line);
        ASSERT_GT(at, previous) << line;
        previous = at;
    }
    EXPECT_EQ(log.lines().back(), "start");
    EXPECT_FALSE(host.stage().hasEventListener(rt::StageEvents::ENTER_FRAME))
        << "the frame listener is gone after start-up";
}

TEST_F(StartUp, ContainersInOrderWithTheirTapFlags) {
    main = Main::create();
    host.stage().addChild(main);
    // Four actions have run by now, at frames 6, 12, 18 and 24, and the containers must exist by
    // then.
    for (int f = 0; f < 24; ++f) host.frame();
    struct Expect {
        std::string name;
        bool takesTaps, childrenTakeTaps;
    };
    const std::vector<Expect> table = {
        {"viewContainer", false, true},   {"menuContainer", false, true},
        {"helpContainer", true, true},    {"lockScreenContainer", false, true},
        {"debugContainer", false, false},
    };
    // Below them the launch picture, until the splash takes its place.
    ASSERT_EQ(main->numChildren(), 6);
    EXPECT_EQ(main->getChildAt(0)->name(), "launchPicture");
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Child 0 is the launch picture, so table row i is matched with child i + 1.
        auto c = std::dynamic_pointer_cast<rt::DisplayContainer>(main->getChildAt(int(i) + 1));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->name(), table[i].name);
        EXPECT_EQ(c->mouseEnabled(), table[i].takesTaps) << table[i].name;
        EXPECT_EQ(c->mouseChildren(), table[i].childrenTakeTaps) << table[i].name;
    }
    EXPECT_EQ(main->helpContainer()->name(), "helpContainer");
    EXPECT_EQ(Main::instance(), main.get());
}

TEST_F(StartUp, ResizeReachesNobodyBeforeTheHandlerThenEveryResize) {
    main = Main::create();
    host.stage().addChild(main);
    std::vector<std::pair<double, double>> sizes;
    main->dispatcher()->addEventListener(AppEvent::RESIZE, [&](rt::Event& e) {
        auto& d = e.as<AppEvent>().requireData();
        sizes.push_back({d.number("width"), d.number("height")});
    });
    // Thirty frames run five actions; the sixth is due at frame 36, so the resize below falls in
    // the gap before it.
    for (int f = 0; f < 30; ++f) host.frame();
    host.resize(400, 700);  // before action 6
    EXPECT_TRUE(sizes.empty());
    for (int f = 0; f < 6; ++f) host.frame();  // action 6: one RESIZE at once
    ASSERT_EQ(sizes.size(), 1u);
    // The event carries the size set while nobody was being told, so listeners start from the
    // current screen and not from the initial 375 x 667.
    EXPECT_EQ(sizes[0], (std::pair<double, double>{400, 700}));
    host.resize(750, 1334);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_DOUBLE_EQ(Device::currentDevice().scaleX(), 1);
}

TEST(DeviceMetrics, ScalesFollowTheScreen) {
    struct Case {
        int w, h;
        double sx, sy, app;
    };
    // Scales are relative to a 750 x 1334 layout, and the app scale is the smaller of the two:
    // 1080 / 750 = 1.44 across and 1334 / 1334 = 1 down give 1.
    const std::vector<Case> cases = {
        {750, 1334, 1, 1, 1},
        {1500, 2001, 2, 1.5, 1.5},
        {375, 667, 0.5, 0.5, 0.5},
        {1080, 1334, 1.44, 1, 1},
    };
    for (const auto& c : cases) {
        rt::HeadlessHost host(c.w, c.h);
        Device::init(host.stage());
        const Device& d = Device::currentDevice();
        EXPECT_DOUBLE_EQ(d.scaleX(), c.sx) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(d.scaleY(), c.sy) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(d.appScale(), c.app) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(d.centerX(), c.w / 2.0);
        EXPECT_EQ(d.uiRect(), (rt::Rect{0, 0, 750, 1334}));
        EXPECT_FALSE(d.isIOS());
        EXPECT_FALSE(d.isAndroid());
        // Reset inside the loop, while this turn's host is alive, so the next size starts from its
        // own init.
        Device::reset();
    }
}

TEST(VersionText, BuildNumberFromPropertiesText) {
    struct Case {
        std::string text, expected;
    };
    // Keys may come in any order and spaces around the equals sign are ignored. A missing or
    // non-numeric part becomes empty but keeps its dot: with no minor number, 2 and 3 give "2..3".
    const std::vector<Case> cases = {
        {"build.major.number=1\nbuild.minor.number=4\nbuild.revision.number=27\n", "1.4.27"},
        {"build.revision.number=3\nbuild.major.number=2\n", "2..3"},
        {"", ".."},
        {"build.major.number = 5\nbuild.minor.number=x\n", "5.."},
    };
    for (const auto& c : cases) EXPECT_EQ(Version::parse(c.text), c.expected) << c.text;
    // The build embeds the project version.
    EXPECT_EQ(Version::buildNumber(), "0.1.0");
}

}  // namespace

namespace {

// The window's icon is the logo's round face, filling the picture, on a clear ground.
TEST(WindowIcon, IsTheLogosFaceOnAClearGround) {
    rt::HeadlessHost host{375, 667};
    auto icon = Main::windowIcon(128);
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width(), 128);
    ASSERT_EQ(icon->height(), 128);
    // The top byte of a pixel is its alpha and the lower three are its colour, hence the shift
    // here and the mask below.
    EXPECT_EQ(icon->getPixel32(0, 0) >> 24, 0u) << "a clear corner";
    // The primary blue between the eyes and the smile.
    EXPECT_EQ(icon->getPixel32(64, 60) & 0xFFFFFFu, 0x0072CEu);
    EXPECT_EQ(icon->getPixel32(64, 60) >> 24, 0xFFu);
    EXPECT_EQ(Main::windowIcon(0), nullptr);
}

}  // namespace
