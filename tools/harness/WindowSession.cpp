/*
 * Builds a closed-off place to run the app in: a temporary home, a virtual display and an X
 * client, made in that order and torn down in reverse. options describes a launch whose
 * environment points at them, and waitForWindow pumps the started app while it looks through the
 * client for its window. The session does not own the app, so the caller's ChildProcess should go
 * before the session does.
 */
#include "tools/harness/WindowSession.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <utility>

namespace frettle::harness {

std::unique_ptr<WindowSession> WindowSession::start(std::string* why) {
    std::unique_ptr<WindowSession> s(new WindowSession());
    char pattern[] = "/tmp/frettle-window-XXXXXX";
    if (!mkdtemp(pattern)) {
        if (why) *why = "no temporary folder for the session's home";
        return nullptr;
    }
    // Set before the later steps can fail: an early return destroys s, and its destructor then
    // removes the folder.
    s->_home = pattern;
    // The app's systemd timers and notifications look here, never in the user's own session.
    if (mkdir(s->runtimeDir().c_str(), 0700) != 0) {
        if (why) *why = "cannot make " + s->runtimeDir();
        return nullptr;
    }
    s->_display = VirtualDisplay::start(1280, 1440, why);
    if (!s->_display) return nullptr;
    s->_x = XClient::connect(s->_display->name(), why);
    if (!s->_x) return nullptr;
    return s;
}

WindowSession::~WindowSession() {
    // The client goes before its server, and the folder once nothing runs in it.
    _x.reset();
    // Were the server gone first, the client would meet a broken connection, on which Xlib ends
    // the whole program.
    _display.reset();
    if (!_home.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(_home, ec);
    }
}

ChildProcess::Options WindowSession::options(std::vector<std::string> args, AppLog log) const {
    ChildProcess::Options o;
    o.argv = {FRETTLE_APP_PATH};
    o.argv.insert(o.argv.end(), std::make_move_iterator(args.begin()),
                  std::make_move_iterator(args.end()));
    // An empty optional removes the caller's variable; a WAYLAND_DISPLAY or SDL_VIDEODRIVER left
    // in place could steer the app away from the private X server.
    o.env = {
        {"DISPLAY", _display->name()},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"SDL_VIDEODRIVER", std::nullopt},
        {"HOME", _home},
        {"XDG_DATA_HOME", _home + "/data"},
        {"XDG_CONFIG_HOME", _home + "/config"},
        {"XDG_RUNTIME_DIR", runtimeDir()},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + _home + "/no-bus"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"FRETTLE_LOG", log == AppLog::Debug ? std::optional<std::string>("debug") : std::nullopt}};
    return o;
}

unsigned long WindowSession::waitForWindow(ChildProcess& app, int timeoutMs,
                                           const std::function<bool(const WindowImage&)>& ready,
                                           std::optional<WindowImage>* seen, int sliceMs) {
    unsigned long window = 0;
    std::optional<WindowImage> last;
    bool found = app.waitUntil(
        [&] {
            // Searched for until found, then kept for the later rounds.
            if (!window) window = _x->findWindow("Frettle");
            if (!window) return false;
            if (!ready) return true;
            // Between its mapping and its first picture the server may show the window empty.
            if (auto now = _x->capture(window)) last = std::move(now);
            // When a capture fails, the previous picture is judged again.
            return last && ready(*last);
        },
        timeoutMs, sliceMs);
    // Filled after a timeout too. Without `ready` no picture is taken, so it becomes empty.
    if (seen) *seen = std::move(last);
    return found ? window : 0;
}

// The order of the list decides, not that of the text: with "X Error" first and "runtime error:"
// further down, the result is "runtime error:".
std::string WindowSession::faultIn(const std::string& err) {
    for (const char* report : {"Sanitizer", "runtime error:", "Frettle stopped", "X Error"})
        if (err.find(report) != std::string::npos) return report;
    return "";
}

}  // namespace frettle::harness
