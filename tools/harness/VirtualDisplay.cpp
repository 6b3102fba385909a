/*
 * Brings up an Xvfb server as a child process and learns its display number through a pipe. start
 * hands the write end to the server, reads until a newline within a time limit, and turns "99\n"
 * into the name ":99". The finished object owns the server; when start fails after the launch, the
 * ChildProcess goes out of scope and its destructor kills the server.
 */
#include "tools/harness/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace frettle::harness {

namespace {
constexpr int START_TIMEOUT_MS = 15000;
constexpr int STOP_TIMEOUT_MS = 5000;
}  // namespace

std::unique_ptr<VirtualDisplay> VirtualDisplay::start(int width, int height, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<VirtualDisplay> {
        if (why) *why = reason;
        return nullptr;
    };
    if (!available()) return fail("Xvfb is not installed (Debian package xvfb)");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
    // The server writes its display number to this descriptor once it accepts clients.
    constexpr int DISPLAY_FD = 3;
    ChildProcess::Options o;
    o.argv = {
        "Xvfb",      "-displayfd", std::to_string(DISPLAY_FD),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    o.passFd = fds[1];
    o.passAs = DISPLAY_FD;
    std::string reason;
    auto server = ChildProcess::start(o, &reason);
    // With this copy closed, a server that dies shows up as end of file on fds[0] instead of
    // silence.
    close(fds[1]);
    if (!server) {
        close(fds[0]);
        return fail(reason);
    }
    std::string number;
    std::int64_t deadline = ChildProcess::monotonicMicros() + START_TIMEOUT_MS * 1000LL;
    // The number may arrive in pieces; the newline marks it complete.
    while (number.empty() || number.back() != '\n') {
        std::int64_t left = (deadline - ChildProcess::monotonicMicros()) / 1000;
        if (left <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 50))) > 0) {
            char buf[32];
            ssize_t got = read(fds[0], buf, sizeof buf);
            if (got <= 0) break;  // the server closed it without a number: it failed
            number.append(buf, static_cast<std::size_t>(got));
        }
        // Keeps the server's own output moving, as a full pipe would block it, and notices its
        // exit.
        server->pump(0);
        if (!server->running()) break;
    }
    close(fds[0]);
    while (!number.empty() && std::isspace(static_cast<unsigned char>(number.back())))
        number.pop_back();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        // One more read, so that the reason holds the server's last words.
        server->pump(0);
        return fail("Xvfb did not start: " +
                    (server->err().empty() ? std::string("no display number") : server->err()));
    }
    std::unique_ptr<VirtualDisplay> display(new VirtualDisplay());
    display->_server = std::move(server);
    display->_name = ":" + number;
    return display;
}

VirtualDisplay::~VirtualDisplay() {
    if (!_server) return;
    // SIGTERM lets the server remove its lock and socket files; SIGKILL, sent after five seconds,
    // gives it no chance to.
    _server->signal(SIGTERM);
    if (!_server->wait(STOP_TIMEOUT_MS)) _server->kill();
}

}  // namespace frettle::harness
