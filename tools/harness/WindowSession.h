#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/harness/ChildProcess.h"
#include "tools/harness/VirtualDisplay.h"
#include "tools/harness/XClient.h"

namespace frettle::harness {

// What the app writes to standard error: its debug log (which tests read), or nothing (so a
// benchmark times the app, not its logging).
enum class AppLog { Debug, Off };

// The real executable's surroundings for a window test or benchmark: a private X server and a
// client of it, and a home folder of its own (removed afterwards) holding the app's data,
// config and runtime folders. The app never reaches the user's display, session bus (its
// notifications and timers) or sound device.
class WindowSession {
public:
    // nullptr with the reason in `why` when Xvfb is missing or does not come up.
    static std::unique_ptr<WindowSession> start(std::string* why = nullptr);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    const std::string& home() const { return _home; }
    std::string operator/(const std::string& rel) const { return _home + "/" + rel; }
    // The folder the app keeps its store in, as it finds it under XDG_DATA_HOME.
    std::string dataDir() const { return _home + "/data/frettle"; }
    std::string runtimeDir() const { return _home + "/runtime"; }
    const VirtualDisplay& display() const { return *_display; }
    XClient& x() { return *_x; }

    // The app (FRETTLE_APP_PATH) with `args`, in this session's environment; callers may add
    // variables (a later one wins) or run another program in it.
    ChildProcess::Options options(std::vector<std::string> args = {},
                                  AppLog log = AppLog::Debug) const;
    // Started; nullptr with the reason in `why` when it cannot be.
    static std::unique_ptr<ChildProcess> launch(const ChildProcess::Options& options,
                                                std::string* why = nullptr) {
        return ChildProcess::start(options, why);
    }

    // The app's window ("Frettle") once it is mapped and `ready` holds for its picture (any
    // picture when `ready` is empty); 0 when `timeoutMs` pass first. The last picture seen is
    // left in `seen` when given.
    unsigned long waitForWindow(ChildProcess& app, int timeoutMs,
                                const std::function<bool(const WindowImage&)>& ready = {},
                                std::optional<WindowImage>* seen = nullptr, int sliceMs = 50);

    // The first sign of a fault the app wrote to standard error (a sanitizer report, a crash
    // report of its own, an X error); "" when there is none.
    static std::string faultIn(const std::string& err);

private:
    WindowSession() = default;
    std::string _home;
    std::unique_ptr<VirtualDisplay> _display;
    std::unique_ptr<XClient> _x;
};

}  // namespace frettle::harness
