// The real executable in its SDL2 window on a private X server: what a person sees after
// start-up, and that stopping it any way (SIGTERM, the close button, the window destroyed by
// another client) loses nothing.

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/analytics/AnalyticsClientId.h"
#include "runtime/store/InstanceLock.h"
#include "runtime/store/Storage.h"
#include "src/model/Settings.h"
#include "tests/support/AppWindow.h"
#include "tests/support/TempDir.h"
#include "tools/harness/ChildProcess.h"
#include "tools/harness/XClient.h"

namespace {

using frettle::Settings;
using frettle::harness::ChildExit;
using frettle::harness::ChildProcess;
using frettle::harness::WindowImage;

enum class Stop { Sigterm, CloseButton, WindowDestroyed };
const char* toString(Stop s) {
    switch (s) {
        case Stop::Sigterm:
            return "SIGTERM";
        case Stop::CloseButton:
            return "close button";
        default:
            return "window destroyed from outside";
    }
}

// The splash (or the intro after it) is drawn: the picture has anti-aliased art, and the middle
// of the window, where the logo sits, is not one flat colour.
bool looksDrawn(const WindowImage& image) {
    if (image.width < 100 || image.height < 100) return false;
    int w = image.width, h = image.height;
    return image.distinctColours(0, 0, w, h, 64) >= 16 &&
           image.distinctColours(w * 3 / 10, h * 4 / 10, w * 7 / 10, h * 6 / 10, 64) >= 8;
}

class WindowSmoke : public frettle_test::WithAppWindow<> {
protected:
    void SetUp() override {
        WithAppWindow::SetUp();
        if (!windowReady()) return;
        // A period and its length stored before the first start; every run must keep them.
        rt::Storage storage(dataDir());
        storage.local(Settings::STORE_NAME).save(Settings::FRETTLE, std::string("21:30"));
        storage.local(Settings::STORE_NAME).save(Settings::WORRY_DURATION, std::int64_t{900});
    }

    void stop(ChildProcess& app, unsigned long window, Stop how) {
        switch (how) {
            case Stop::Sigterm:
                ASSERT_TRUE(app.signal(SIGTERM));
                break;
            case Stop::CloseButton:
                ASSERT_TRUE(x().requestClose(window)) << x().lastError();
                break;
            case Stop::WindowDestroyed:
                ASSERT_TRUE(x().destroyWindow(window)) << x().lastError();
                break;
        }
    }

    // What was stored is still there, and the folder is free for the next start.
    void expectDataIntact(const std::string& context) {
        rt::Storage storage(dataDir());
        auto& store = storage.local(Settings::STORE_NAME);
        EXPECT_EQ(store.load(Settings::FRETTLE),
                  std::optional<rt::StoreValue>(std::string("21:30")))
            << context;
        EXPECT_EQ(store.load(Settings::WORRY_DURATION),
                  std::optional<rt::StoreValue>(std::int64_t{900}))
            << context;
        EXPECT_NO_THROW(rt::InstanceLock::acquire(dataDir()))
            << context << ": the lock is still held";
    }

    std::string clientId() const {
        return frettle_test::readFile(dataDir() + "/" + rt::AnalyticsClientId::FILE_NAME);
    }
};

TEST_F(WindowSmoke, ShowsTheSplashAndEndsCleanlyOnSigtermTheCloseButtonAndADestroyedWindow) {
    std::string firstClientId;
    for (Stop how : {Stop::Sigterm, Stop::CloseButton, Stop::WindowDestroyed}) {
        std::string context = std::string("run ended by the ") + toString(how);
        SCOPED_TRACE(context);
        auto app = launchApp();
        ASSERT_TRUE(app);
        std::optional<WindowImage> seen;
        unsigned long window = waitForWindow(*app, looksDrawn, &seen);
        ASSERT_NE(window, 0u);
        // The launch picture is there from the first frame; the app is whole once the splash
        // has had its time.
        ASSERT_TRUE(app->waitUntil(
            [&] {
                return app->err().find("AppController.onStartUpComplete()") != std::string::npos;
            },
            START_TIMEOUT_MS))
            << app->err();
        seen = x().capture(window);
        ASSERT_TRUE(seen) << x().lastError();
        // The phone-shaped window at its default logical size.
        EXPECT_EQ(seen->width, 375);
        EXPECT_EQ(seen->height, 667);
        keepForALook(*seen,
                     std::string("window-smoke-") + (how == Stop::Sigterm       ? "sigterm"
                                                     : how == Stop::CloseButton ? "close"
                                                                                : "destroyed"));
        stop(*app, window, how);
        expectCleanExit(*app, context);
        EXPECT_EQ(x().findWindow("Frettle"), 0u) << context << ": the window is still there";
        expectDataIntact(context);
        // Made by the first run and found again by the second, not made anew.
        if (firstClientId.empty())
            firstClientId = clientId();
        else
            EXPECT_EQ(clientId(), firstClientId);
        EXPECT_FALSE(firstClientId.empty());
    }
}

// The first picture the window ever shows is the launch picture, and it stays exactly as it is
// through the hand-over to the splash until the splash ends.
TEST_F(WindowSmoke, TheFirstPictureIsTheLaunchPictureAndTheSplashChangesNoPixelOfIt) {
    auto app = launchApp();
    ASSERT_TRUE(app);
    std::optional<WindowImage> first;
    unsigned long window = waitForWindow(*app, looksDrawn, &first, 1);
    ASSERT_NE(window, 0u);
    // Captured until the splash says it is done; a capture taken after that line may already
    // show the next screen coming in, so it is not compared.
    const std::string splashDone = "AppController.onStartUpComplete()";
    int compared = 0;
    bool done = app->waitUntil(
        [&] {
            auto now = x().capture(window);
            app->pump(0);
            if (app->err().find(splashDone) != std::string::npos) return true;
            if (now) {
                ++compared;
                EXPECT_EQ(now->pixels, first->pixels) << "capture " << compared << " changed";
                if (now->pixels != first->pixels) {
                    keepForALook(*first, "launch-first");
                    keepForALook(*now, "launch-changed");
                    return true;
                }
            }
            return false;
        },
        START_TIMEOUT_MS, 20);
    EXPECT_TRUE(done) << app->err();
    EXPECT_GT(compared, 10) << "too few pictures of the start-up were seen";
    ASSERT_TRUE(app->signal(SIGTERM));
    expectCleanExit(*app, "after the splash");
}

// A stop that comes while the app is still starting waits until it can end the loop in order.
TEST_F(WindowSmoke, SigtermDuringStartUpStillEndsInOrder) {
    auto app = launchApp();
    ASSERT_TRUE(app);
    // Logged at the top of main, before the data folder or the window are touched.
    ASSERT_TRUE(
        app->waitUntil([&] { return app->err().find("Frettle: data folder") != std::string::npos; },
                       START_TIMEOUT_MS))
        << app->err();
    ASSERT_TRUE(app->signal(SIGTERM));
    expectCleanExit(*app, "stopped during start-up");
    expectDataIntact("stopped during start-up");
}

// The start-up benchmark's measure: the window's first frame, timed on the clock every process
// shares, so the time since the process was created can be read off.
TEST_F(WindowSmoke, ExitAfterFirstFrameTellsWhenTheFrameWasPresented) {
    std::int64_t before = ChildProcess::monotonicMicros();
    auto app = launchApp({"--exit-after-first-frame"});
    ASSERT_TRUE(app);
    expectCleanExit(*app, "first frame only");
    std::int64_t after = ChildProcess::monotonicMicros();
    const std::string& out = app->out();
    double sinceMain = -1;
    long long at = -1;
    ASSERT_EQ(
        std::sscanf(out.c_str(), "first frame presented: %lf ms after main; monotonic %lld us",
                    &sinceMain, &at),
        2)
        << out;
    EXPECT_GT(sinceMain, 0);
    EXPECT_GT(at, before);
    EXPECT_LT(at, after);
    EXPECT_LE(sinceMain * 1000, static_cast<double>(at - before));
    expectDataIntact("first frame only");
}

}  // namespace
