#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/harness/ChildProcess.h"
#include "tools/harness/VirtualDisplay.h"

namespace frettle_test {

// A private desktop session for screen reader tests: an X server and a D-Bus session bus of
// their own, with the session's accessibility switched on as a screen reader does (which starts
// the AT-SPI bus and its registry), and the pyatspi driver (tests/support/atspi_driver.py).
class AtSpiSession {
public:
    using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;
    static constexpr const char* PYTHON = "/usr/bin/python3";  // the one Debian's pyatspi is for
    static constexpr const char* BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher";

    // What this machine lacks for such a session; empty when it has everything.
    static std::string missing() {
        using frettle::harness::ChildProcess;
        if (!frettle::harness::VirtualDisplay::available()) return "Xvfb (package xvfb)";
        if (!ChildProcess::findProgram("dbus-daemon")) return "dbus-daemon (package dbus-daemon)";
        if (access(BUS_LAUNCHER, X_OK) != 0) return "the AT-SPI registry (package at-spi2-core)";
        ChildProcess::Options o;
        o.argv = {PYTHON, "-c", "import pyatspi"};
        auto p = ChildProcess::start(o);
        auto exit = p ? p->wait(60000) : std::nullopt;
        if (!exit || !exit->cleanExit())
            return "pyatspi for /usr/bin/python3 (package python3-pyatspi)";
        return {};
    }

    // Accessibility::Off leaves the session as one with no screen reader yet: enable() later.
    enum class Accessibility { On, Off };
    static std::unique_ptr<AtSpiSession> start(std::string* why,
                                               Accessibility accessibility = Accessibility::On) {
        std::unique_ptr<AtSpiSession> s(new AtSpiSession());
        s->_display = frettle::harness::VirtualDisplay::start(1024, 768, why);
        if (!s->_display) return nullptr;
        mkdir(s->runtimeDir().c_str(), 0700);
        frettle::harness::ChildProcess::Options bus;
        bus.argv = {"dbus-daemon", "--session", "--nofork", "--print-address=1",
                    "--address=unix:path=" + (s->_home / "bus")};
        bus.env = s->env();
        s->_bus = frettle::harness::ChildProcess::start(bus, why);
        if (!s->_bus) return nullptr;
        if (!s->_bus->waitUntil([&] { return s->_bus->out().find('\n') != std::string::npos; },
                                15000)) {
            if (why) *why = "the session bus did not start: " + s->_bus->err();
            return nullptr;
        }
        if (accessibility == Accessibility::On && !s->enable(why)) return nullptr;
        return s;
    }

    // Switches the session's accessibility on, as a screen reader starting does.
    bool enable(std::string* why) {
        auto enabled = drive({"enable"}, 60000);
        if (!enabled.first && why)
            *why = "accessibility could not be switched on: " + enabled.second;
        return enabled.first;
    }

    ~AtSpiSession() {
        // The AT-SPI bus and registry end with the session bus they belong to.
        if (_bus && _bus->running()) {
            _bus->signal(SIGTERM);
            _bus->wait(5000);
        }
    }
    AtSpiSession(const AtSpiSession&) = delete;
    AtSpiSession& operator=(const AtSpiSession&) = delete;

    std::string home() const { return _home.path(); }
    std::string runtimeDir() const { return _home / "runtime"; }
    // The environment of every process of the session: the app, the driver and the bus.
    Env env() const {
        Env e = {{"DISPLAY", _display->name()},
                 {"WAYLAND_DISPLAY", std::nullopt},
                 {"SDL_VIDEODRIVER", std::nullopt},
                 {"HOME", _home.path()},
                 {"XDG_DATA_HOME", _home / "data"},
                 {"XDG_CONFIG_HOME", _home / "config"},
                 {"XDG_CACHE_HOME", _home / "cache"},
                 {"XDG_RUNTIME_DIR", runtimeDir()},
                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (_home / "bus")},
                 {"AT_SPI_BUS_ADDRESS", std::nullopt},
                 {"NO_AT_BRIDGE", std::nullopt},
                 {"FRETTLE_ACCESSIBILITY", std::nullopt},
                 {"SDL_AUDIODRIVER", "dummy"},
                 {"FRETTLE_LOG", "debug"}};
        return e;
    }

    // Runs the driver with these arguments; whether it passed, and what it said. The output of
    // `alongside` (the app it drives) is read meanwhile, so a chatty app never blocks on a full
    // pipe while the driver waits for it.
    std::pair<bool, std::string> drive(const std::vector<std::string>& args, int timeoutMs,
                                       frettle::harness::ChildProcess* alongside = nullptr) {
        using frettle::harness::ChildProcess;
        ChildProcess::Options o;
        o.argv = {PYTHON, std::string(FRETTLE_SOURCE_DIR) + "/tests/support/atspi_driver.py"};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = env();
        std::string why;
        auto p = ChildProcess::start(o, &why);
        if (!p) return {false, why};
        const std::int64_t deadline =
            ChildProcess::monotonicMicros() + static_cast<std::int64_t>(timeoutMs) * 1000;
        while (p->running() && ChildProcess::monotonicMicros() < deadline) {
            p->waitUntil([&] { return !p->running(); }, 50);
            if (alongside) alongside->pump(0);
        }
        auto exit = p->wait(0);
        if (!exit) {
            p->kill();
            return {false, "the driver did not finish in time\n" + p->out() + p->err()};
        }
        return {exit->cleanExit(), exit->describe() + "\n" + p->out() + p->err()};
    }

private:
    AtSpiSession() = default;
    TempDir _home;
    std::unique_ptr<frettle::harness::VirtualDisplay> _display;
    std::unique_ptr<frettle::harness::ChildProcess> _bus;
};

// A test on a private session, skipped with the reason on a machine that cannot have one.
class AtSpiTest : public ::testing::Test {
protected:
    void startSession(AtSpiSession::Accessibility accessibility) {
        if (auto lacking = AtSpiSession::missing(); !lacking.empty())
            GTEST_SKIP() << "no AT-SPI session here: " << lacking << " is missing; "
                         << "tools/install-deps.sh installs it";
        std::string why;
        session = AtSpiSession::start(&why, accessibility);
        ASSERT_TRUE(session) << why;
    }
    void SetUp() override { startSession(AtSpiSession::Accessibility::On); }

    std::unique_ptr<AtSpiSession> session;
};

}  // namespace frettle_test
