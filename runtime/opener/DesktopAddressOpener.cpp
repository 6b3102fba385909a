/*
 * Starts the desktop's opener program for an address and finds out later whether it worked. open()
 * looks the program up, spawns it and records the child; a repeating timer then collects ended
 * children without blocking and stops once none are left. A missing program, a failed start and a
 * bad exit all end in the same alert. Children and timer id are shared by open(), the timer
 * callback and the destructor.
 */
#include "runtime/opener/DesktopAddressOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/Runtime.h"
#include "runtime/alert/NativeAlerts.h"
#include "runtime/opener/AddressOpener.h"
#include "runtime/util/Log.h"

extern char** environ;

namespace rt {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    // The regular file test is needed because a folder can also pass the X_OK check.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

struct OpenerFileActions {
    posix_spawn_file_actions_t actions;
    OpenerFileActions() { posix_spawn_file_actions_init(&actions); }
    ~OpenerFileActions() { posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

DesktopAddressOpener::DesktopAddressOpener(DesktopOpenerOptions options)
    : _options(std::move(options)) {}

DesktopAddressOpener::~DesktopAddressOpener() {
    // The timer callback captures this object, so it must not outlive it.
    if (_poll && Runtime::hasCurrent()) Runtime::current().timers().cancel(*_poll);
    // Collects those that have ended; the others are left to run (a browser the user is reading).
    for (const Child& c : _children) ::waitpid(c.pid, nullptr, WNOHANG);
}

std::optional<std::string> DesktopAddressOpener::findProgram(const std::string& program,
                                                             const std::string& searchPath) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos)
        return isExecutableFile(program) ? std::optional(program) : std::nullopt;
    std::size_t from = 0;
    for (;;) {
        std::size_t to = searchPath.find(':', from);
        // substr takes a length, and npos means the rest of the string. In "/usr/bin:/bin" the
        // first colon is at 8, giving 8 characters from 0, then the rest from 9.
        std::string dir = searchPath.substr(from, to == std::string::npos ? to : to - from);
        // An empty entry would mean the working folder: never looked in.
        if (!dir.empty()) {
            std::string candidate = dir + (dir.back() == '/' ? "" : "/") + program;
            if (isExecutableFile(candidate)) return candidate;
        }
        if (to == std::string::npos) return std::nullopt;
        from = to + 1;
    }
}

AlertRequest DesktopAddressOpener::alertFor(const std::string& address) {
    // The phone case is certain to start with "tel:" in some letter case, so substr(4) leaves just
    // the number, with its "+" if it has one.
    if (AddressOpener::classify(address) == AddressOpener::Kind::Phone)
        return {ALERT_ID,
                "Calls can't be made here",
                "This device has no app for phone calls. Please call " + address.substr(4) +
                    " from a phone.",
                "OK",
                {}};
    return {ALERT_ID,
            "This link can't be opened here",
            "This device has no browser to open it. The address is " + address,
            "OK",
            {}};
}

void DesktopAddressOpener::open(const std::string& address) {
    const char* envPath = std::getenv("PATH");
    // PATH may be unset; the search path is then empty and only a program named with a "/" can be
    // found.
    std::string searchPath = _options.searchPath.value_or(envPath ? envPath : "");
    std::optional<std::string> program = findProgram(_options.program, searchPath);
    if (!program) {
        log::warn("DesktopAddressOpener: no {} on the search path", _options.program);
        tellUser(address);
        return;
    }
    OpenerFileActions files;
    posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv{_options.program, address};
    // These pointers refer into argv, which must stay alive and unchanged until the spawn returns.
    std::vector<char*> args{argv[0].data(), argv[1].data(), nullptr};
    pid_t pid = 0;
    int failed =
        ::posix_spawn(&pid, program->c_str(), &files.actions, nullptr, args.data(), environ);
    if (failed != 0) {
        // posix_spawn returns the error number itself, so errno is not read here.
        log::warn("DesktopAddressOpener: cannot run {}: {}", *program, std::strerror(failed));
        tellUser(address);
        return;
    }
    _children.push_back({pid, address});
    watch();
}

void DesktopAddressOpener::watch() {
    // One timer serves all children. Without a Runtime there is none, and children are collected
    // only by waitForOpeners() or the destructor.
    if (_poll || !Runtime::hasCurrent()) return;
    _poll = Runtime::current().timers().setInterval(_options.pollMs, [this] {
        reap(Wait::No);
        // The timer cancels itself when nothing is left to watch; clearing _poll lets the next
        // open() start a new one.
        if (_children.empty() && _poll) {
            Runtime::current().timers().cancel(*_poll);
            _poll.reset();
        }
    });
}

void DesktopAddressOpener::waitForOpeners() { reap(Wait::Yes); }

void DesktopAddressOpener::reap(Wait wait) {
    // Failures are gathered and told after the loop, so that no alert is shown while an iterator
    // into _children is in use.
    std::vector<std::string> failed;
    for (auto it = _children.begin(); it != _children.end();) {
        int status = 0;
        pid_t done = 0;
        do {
            done = ::waitpid(it->pid, &status, wait == Wait::Yes ? 0 : WNOHANG);
        } while (done < 0 && errno == EINTR);
        // Zero comes only from the non-blocking wait and means the child still runs.
        if (done == 0) {
            ++it;
            continue;
        }
        // An exit code other than 0, an end by signal and a failed waitpid all count as failure.
        // The logged status is the raw wait status, where exit code 3 shows as 768 on Linux, or -1
        // when waitpid failed.
        bool ok = done == it->pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!ok) {
            log::warn("DesktopAddressOpener: {} could not open the address (status {})",
                      _options.program, done == it->pid ? status : -1);
            failed.push_back(it->address);
        }
        it = _children.erase(it);
    }
    for (const auto& address : failed) tellUser(address);
}

void DesktopAddressOpener::tellUser(const std::string& address) {
    // With no alert installed, the log line written by the caller is the only trace.
    if (auto alert = NativeAlerts::current()) alert->show(alertFor(address));
}

}  // namespace rt
