#pragma once

// The real executable in its SDL2 window on a private X server, for a test fixture: the session
// (skipped where Xvfb is not installed), the app started in it, waiting for its window, and the
// checks of how it ended. `Base` is the fixture it adds to (a headless scenario, say).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/harness/ChildProcess.h"
#include "tools/harness/VirtualDisplay.h"
#include "tools/harness/WindowSession.h"
#include "tools/harness/XClient.h"

namespace frettle_test {

template <class Base = ::testing::Test>
struct WithAppWindow : Base {
    using Base::Base;

    // Generous: a sanitizer build on a slow CI machine starts several times slower than a release.
    static constexpr int START_TIMEOUT_MS = 30000;
    static constexpr int EXIT_TIMEOUT_MS = 15000;

    std::unique_ptr<frettle::harness::WindowSession> session;

    // Derived fixtures return at once when this skipped or failed.
    void SetUp() override {
        Base::SetUp();
        if (!frettle::harness::VirtualDisplay::available())
            GTEST_SKIP()
                << "Xvfb is not installed; tools/install-deps.sh installs it (package xvfb)";
        std::string why;
        session = frettle::harness::WindowSession::start(&why);
        ASSERT_TRUE(session) << why;
    }
    bool windowReady() const { return !this->IsSkipped() && !this->HasFatalFailure(); }

    frettle::harness::XClient& x() { return session->x(); }
    std::string dataDir() const { return session->dataDir(); }

    // The app started with `args` and these variables on top of the session's.
    std::unique_ptr<frettle::harness::ChildProcess> launchApp(
        std::vector<std::string> args = {},
        std::vector<std::pair<std::string, std::optional<std::string>>> env = {}) {
        auto o = session->options(std::move(args));
        o.env.insert(o.env.end(), env.begin(), env.end());
        std::string why;
        auto app = frettle::harness::WindowSession::launch(o, &why);
        EXPECT_TRUE(app) << why;
        return app;
    }

    // The app's window once `ready` holds for its picture (mapped is enough without one); 0,
    // with a failure that says what was seen, when it is not within START_TIMEOUT_MS.
    unsigned long waitForWindow(
        frettle::harness::ChildProcess& app,
        const std::function<bool(const frettle::harness::WindowImage&)>& ready = {},
        std::optional<frettle::harness::WindowImage>* seen = nullptr, int sliceMs = 50) {
        std::optional<frettle::harness::WindowImage> last;
        unsigned long window = session->waitForWindow(app, START_TIMEOUT_MS, ready, &last, sliceMs);
        if (!window) {
            if (last) keepForALook(*last, "window-never-ready");
            ADD_FAILURE() << "no " << (ready ? "drawn " : "") << "window within "
                          << START_TIMEOUT_MS << " ms (window "
                          << (x().findWindow("Frettle") ? "found" : "never mapped") << ", "
                          << x().lastError() << "); app running: " << app.running() << "\nstderr:\n"
                          << app.err();
        }
        if (seen) *seen = std::move(last);
        return window;
    }

    // Ended by itself within EXIT_TIMEOUT_MS, with status 0 and no fault reported on the way.
    void expectCleanExit(frettle::harness::ChildProcess& app, const std::string& context) {
        auto exit = app.wait(EXIT_TIMEOUT_MS);
        ASSERT_TRUE(exit) << context << ": still running " << EXIT_TIMEOUT_MS << " ms later";
        EXPECT_TRUE(exit->cleanExit()) << context << ": " << exit->describe() << "\n" << app.err();
        EXPECT_EQ(frettle::harness::WindowSession::faultIn(app.err()), "") << context << ":\n"
                                                                           << app.err();
    }

    // A picture of the window kept for a person to look at, in $FRETTLE_SHOTS_DIR when set.
    static void keepForALook(const frettle::harness::WindowImage& image, const std::string& name) {
        if (const char* shots = std::getenv("FRETTLE_SHOTS_DIR"); shots && *shots)
            image.savePng(std::string(shots) + "/" + name + ".png");
    }
};

}  // namespace frettle_test
