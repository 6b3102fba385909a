// The real executable in its SDL2 window on a private X server: what a person sees after
// start-up, and that stopping it any way (SIGTERM, the close button, the window destroyed by
// another client) loses nothing.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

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
#include "tests/support/TempDir.h"
#include "tools/harness/ChildProcess.h"
#include "tools/harness/VirtualDisplay.h"
#include "tools/harness/XClient.h"

namespace {

using frettle::Settings;
using frettle::harness::ChildExit;
using frettle::harness::ChildProcess;
using frettle::harness::VirtualDisplay;
using frettle::harness::WindowImage;
using frettle::harness::XClient;

// Generous: a sanitizer build on a slow CI machine starts several times slower than a release.
constexpr int START_TIMEOUT_MS = 30000;
constexpr int EXIT_TIMEOUT_MS = 15000;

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

class WindowSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::available())
            GTEST_SKIP()
                << "Xvfb is not installed; tools/install-deps.sh installs it (package xvfb)";
        std::string why;
        display = VirtualDisplay::start(1280, 1440, &why);
        ASSERT_TRUE(display) << why;
        x = XClient::connect(display->name(), &why);
        ASSERT_TRUE(x) << why;
        // The app's systemd timers and notifications must not reach the real user session.
        mkdir(runtimeDir().c_str(), 0700);
        // A period and its length stored before the first start; every run must keep them.
        rt::Storage storage(dataDir());
        storage.local(Settings::STORE_NAME).save(Settings::FRETTLE, std::string("21:30"));
        storage.local(Settings::STORE_NAME).save(Settings::WORRY_DURATION, std::int64_t{900});
    }

    std::string dataDir() const { return home / "data/frettle"; }
    std::string runtimeDir() const { return home / "runtime"; }

    std::unique_ptr<ChildProcess> launch(std::vector<std::string> args = {}) {
        ChildProcess::Options o;
        o.argv = {FRETTLE_APP_PATH};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = {{"DISPLAY", display->name()},
                 {"WAYLAND_DISPLAY", std::nullopt},
                 {"SDL_VIDEODRIVER", std::nullopt},
                 {"HOME", home.path()},
                 {"XDG_DATA_HOME", home / "data"},
                 {"XDG_CONFIG_HOME", home / "config"},
                 {"XDG_RUNTIME_DIR", runtimeDir()},
                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home / "no-bus")},
                 {"SDL_AUDIODRIVER", "dummy"},
                 {"FRETTLE_LOG", "debug"}};
        std::string why;
        auto app = ChildProcess::start(o, &why);
        EXPECT_TRUE(app) << why;
        return app;
    }

    // Waits for the window and a drawn picture in it; the last picture is kept for a failure.
    unsigned long waitForDrawnWindow(ChildProcess& app, std::optional<WindowImage>& seen) {
        unsigned long window = 0;
        bool drawn = app.waitUntil(
            [&] {
                if (!window) window = x->findWindow("Frettle");
                if (!window) return false;
                seen = x->capture(window);
                return seen && looksDrawn(*seen);
            },
            START_TIMEOUT_MS);
        if (!drawn) {
            if (seen) seen->savePng(home / "last-window.png");
            ADD_FAILURE() << "no drawn window within " << START_TIMEOUT_MS << " ms (window "
                          << (window ? "found" : "never mapped") << ", " << x->lastError()
                          << "); app running: " << app.running() << "\nstderr:\n"
                          << app.err();
        }
        return drawn ? window : 0;
    }

    void stop(ChildProcess& app, unsigned long window, Stop how) {
        switch (how) {
            case Stop::Sigterm:
                ASSERT_TRUE(app.signal(SIGTERM));
                break;
            case Stop::CloseButton:
                ASSERT_TRUE(x->requestClose(window)) << x->lastError();
                break;
            case Stop::WindowDestroyed:
                ASSERT_TRUE(x->destroyWindow(window)) << x->lastError();
                break;
        }
    }

    void expectCleanExit(ChildProcess& app, const std::string& context) {
        auto exit = app.wait(EXIT_TIMEOUT_MS);
        ASSERT_TRUE(exit) << context << ": still running " << EXIT_TIMEOUT_MS << " ms later";
        EXPECT_TRUE(exit->cleanExit()) << context << ": " << exit->describe() << "\n" << app.err();
        for (const char* report : {"Sanitizer", "runtime error:", "Frettle stopped", "X Error"})
            EXPECT_EQ(app.err().find(report), std::string::npos) << context << ":\n" << app.err();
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

    frettle_test::TempDir home;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<XClient> x;
};

TEST_F(WindowSmoke, ShowsTheSplashAndEndsCleanlyOnSigtermTheCloseButtonAndADestroyedWindow) {
    std::string firstClientId;
    for (Stop how : {Stop::Sigterm, Stop::CloseButton, Stop::WindowDestroyed}) {
        std::string context = std::string("run ended by the ") + toString(how);
        SCOPED_TRACE(context);
        auto app = launch();
        ASSERT_TRUE(app);
        std::optional<WindowImage> seen;
        unsigned long window = waitForDrawnWindow(*app, seen);
        ASSERT_NE(window, 0u);
        // The launch picture is there from the first frame; the app is whole once the splash
        // has had its time.
        ASSERT_TRUE(app->waitUntil(
            [&] {
                return app->err().find("AppController.onStartUpComplete()") != std::string::npos;
            },
            START_TIMEOUT_MS))
            << app->err();
        seen = x->capture(window);
        ASSERT_TRUE(seen) << x->lastError();
        // The phone-shaped window at its default logical size.
        EXPECT_EQ(seen->width, 375);
        EXPECT_EQ(seen->height, 667);
        // Kept for a person to look at when asked for.
        if (const char* shots = std::getenv("FRETTLE_SHOTS_DIR"); shots && *shots)
            seen->savePng(std::string(shots) + "/window-smoke-" +
                          (how == Stop::Sigterm       ? "sigterm"
                           : how == Stop::CloseButton ? "close"
                                                      : "destroyed") +
                          ".png");
        stop(*app, window, how);
        expectCleanExit(*app, context);
        EXPECT_EQ(x->findWindow("Frettle"), 0u) << context << ": the window is still there";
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
    auto app = launch();
    ASSERT_TRUE(app);
    unsigned long window = 0;
    std::optional<WindowImage> first;
    ASSERT_TRUE(app->waitUntil(
        [&] {
            if (!window) window = x->findWindow("Frettle");
            // Between the window's mapping and its first picture the server may show it
            // empty for an instant.
            if (window) first = x->capture(window);
            return first && looksDrawn(*first);
        },
        START_TIMEOUT_MS, 1))
        << x->lastError() << "\n"
        << app->err();
    // Captured until the splash says it is done; a capture taken after that line may already
    // show the next screen coming in, so it is not compared.
    const std::string splashDone = "AppController.onStartUpComplete()";
    int compared = 0;
    bool done = app->waitUntil(
        [&] {
            auto now = x->capture(window);
            app->pump(0);
            if (app->err().find(splashDone) != std::string::npos) return true;
            if (now) {
                ++compared;
                EXPECT_EQ(now->pixels, first->pixels) << "capture " << compared << " changed";
                if (now->pixels != first->pixels) {
                    first->savePng(home / "launch-first.png");
                    now->savePng(home / "launch-changed.png");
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
    auto app = launch();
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
    auto app = launch({"--exit-after-first-frame"});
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
