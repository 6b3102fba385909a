/*
 * Runs the short-lived process that shows one reminder while the app itself is not running.
 * arguments() writes the command line and parse() reads it back; main() connects to the
 * notification service and hands over to show(), which waits for a click if the service supports
 * actions. A click replaces this process with the app through execApp(). The instance lock on the
 * data directory decides whether the app is running, and is tested both before showing and before
 * opening. Exit codes are 0 for done or not needed, 1 for a notification failure and 2 for a bad
 * command line.
 */
#include "runtime/notifications/ReminderProcess.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <CLI/CLI.hpp>

#include "runtime/notifications/INotificationPresenter.h"
#include "runtime/notifications/LibnotifyPresenter.h"
#include "runtime/notifications/LocalNotification.h"
#include "runtime/store/InstanceLock.h"
#include "runtime/store/StoreError.h"
#include "runtime/time/Clock.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {
// The id the reminder process shows its one notification under.
constexpr int REMINDER_ID = 1;
}  // namespace

std::vector<std::string> ReminderProcess::arguments(const std::string& executable,
                                                    const ReminderRequest& r) {
    // The flag comes directly after the executable, the one place where invoked() looks for it.
    std::vector<std::string> argv{executable, FLAG};
    // "--name=value" keeps a value that starts with "-" a value.
    auto add = [&](const char* name, const std::string& value) {
        // An empty value is left out altogether, and parse() then leaves the field empty or, for
        // the action label, restores the default. A title of "-5 days" is passed as "--title=-5
        // days".
        if (!value.empty()) argv.push_back(std::string("--") + name + "=" + value);
    };
    add("data-dir", r.dataDirectory);
    add("title", r.title);
    add("body", r.body);
    add("icon", r.iconPath);
    add("sound", r.soundFile);
    add("action", r.actionLabel);
    return argv;
}

std::optional<ReminderRequest> ReminderProcess::parse(const std::vector<std::string>& argv,
                                                      std::string& error) {
    CLI::App cli{"Shows the Frettle reminder (run by the reminder timer)", "frettle"};
    ReminderRequest r;
    // Cleared so that an absent option can be told from a given one; the default label returns
    // after parsing.
    r.actionLabel.clear();
    bool flag = false;
    cli.add_flag(FLAG, flag);
    cli.add_option("--data-dir", r.dataDirectory)->required();
    cli.add_option("--title", r.title)->required();
    cli.add_option("--body", r.body);
    cli.add_option("--icon", r.iconPath);
    cli.add_option("--sound", r.soundFile);
    cli.add_option("--action", r.actionLabel);
    std::vector<const char*> args;
    // The pointers borrow from argv, which outlives the parse. The first is taken as the program
    // name, not as an option.
    for (const std::string& a : argv) args.push_back(a.c_str());
    try {
        cli.parse(static_cast<int>(args.size()), args.data());
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return std::nullopt;
    }
    if (!flag) {
        error = std::string("the command lacks ") + FLAG;
        return std::nullopt;
    }
    if (r.actionLabel.empty()) r.actionLabel = ReminderRequest{}.actionLabel;
    return r;
}

bool ReminderProcess::invoked(int argc, const char* const* argv) {
    return argc > 1 && argv[1] && std::strcmp(argv[1], FLAG) == 0;
}

bool ReminderProcess::appRunning(const std::string& dataDirectory) {
    try {
        // Getting the lock proves that no other process holds it.
        InstanceLock::acquire(dataDirectory);  // released again at once
        return false;
    } catch (const AlreadyRunningError&) {
        return true;
    } catch (const StoreError& e) {
        log::debug("reminder: cannot tell whether Frettle runs ({}); showing the reminder",
                   e.what());
        // When the lock cannot be tested, a reminder too many is preferred to a missed one.
        return false;
    }
}

// Returns the exit code. Failing to show is an error, but running out of time, a dismissal and a
// running app all count as success.
int ReminderProcess::show(const ReminderRequest& request, INotificationPresenter& presenter,
                          const Opener& openApp, const Clock& clock, Wait wait) {
    if (appRunning(request.dataDirectory)) {
        log::debug("reminder: Frettle is running and shows the reminder itself");
        return 0;
    }
    bool chosen = false;
    bool closed = false;
    std::string token;
    Presentation p;
    p.id = REMINDER_ID;
    p.title = request.title;
    p.body = request.body;
    p.iconPath = request.iconPath;
    p.soundFile = request.soundFile;
    p.actionLabel = request.actionLabel;
    INotificationPresenter::Handlers handlers;
    // The handlers write to locals of this call, so the presenter must not be pumped after show()
    // returns.
    handlers.activated = [&](const std::string& t) {
        chosen = true;
        token = t;
    };
    handlers.closed = [&](int) { closed = true; };
    try {
        presenter.show(p, std::move(handlers));
    } catch (const NotificationError& e) {
        log::error("reminder: {}", e.what());
        return 1;
    }
    if (wait == Wait::No) return 0;
    // Monotonic time, so setting the system clock neither shortens nor stretches the wait.
    const std::int64_t deadline = clock.monotonicMs() + WAIT_LIMIT_MS;
    // waitForReplies() can return before the time is up without either flag being set, so the
    // remaining time is worked out afresh each round. After 200 ms the next wait is 200 ms
    // shorter, and the total stays within the limit.
    for (std::int64_t now = clock.monotonicMs(); !chosen && !closed && now < deadline;
         now = clock.monotonicMs())
        presenter.waitForReplies(deadline - now);
    // Tested again because the app may have been started by other means during the wait.
    if (chosen && !appRunning(request.dataDirectory)) openApp(token);
    return 0;
}

// Reads the Linux link to the running program; "" if that fails, and a click then opens nothing.
std::string ReminderProcess::selfExecutable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

// On success execv replaces this process and does not return, so the log line is reached only on
// failure. The new program inherits the environment set here.
void ReminderProcess::execApp(const std::string& executable, const std::string& dataDirectory,
                              const std::string& activationToken) {
    if (!activationToken.empty()) {
        // How Wayland (xdg-activation) and X11 (startup notification) let the new window in front.
        ::setenv("XDG_ACTIVATION_TOKEN", activationToken.c_str(), 1);
        ::setenv("DESKTOP_STARTUP_ID", activationToken.c_str(), 1);
    }
    std::vector<std::string> argv{executable, "--data-dir", dataDirectory};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    // execv finds the end of the arguments by this null.
    args.push_back(nullptr);
    ::execv(executable.c_str(), args.data());
    log::error("reminder: cannot start {}: {}", executable, std::strerror(errno));
}

int ReminderProcess::main(int argc, const char* const* argv) {
    std::vector<std::string> args(argv, argv + argc);
    std::string error;
    auto request = parse(args, error);
    if (!request) {
        std::fprintf(stderr, "frettle %s: %s\n", FLAG, error.c_str());
        return 2;
    }
    LibnotifyPresenter presenter("Frettle");
    std::string why;
    auto server = presenter.connect(why);
    if (!server) {
        log::error("reminder: {}", why);
        return 1;
    }
    const auto& caps = server->capabilities;
    // A service without this capability reports no clicks, so waiting would serve no purpose.
    const bool clickable = std::find(caps.begin(), caps.end(), "actions") != caps.end();
    // Read before the wait, since Linux adds " (deleted)" to the link's text once the program file
    // has been removed.
    const std::string self = selfExecutable();
    SystemClock clock;
    return show(
        *request, presenter,
        [&](const std::string& token) {
            if (!self.empty()) execApp(self, request->dataDirectory, token);
        },
        clock, clickable ? Wait::ForChoice : Wait::No);
}

}  // namespace rt
