#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class Clock;
class INotificationPresenter;

// What the reminder process shows.
struct ReminderRequest {
    std::string dataDirectory;
    std::string title;
    std::string body;
    std::string iconPath;
    std::string soundFile;
    std::string actionLabel = "Open";

    bool operator==(const ReminderRequest&) const = default;
};

// The app binary run as "frettle --show-reminder ...": how a systemd user timer shows a reminder
// while the app is closed. When the app runs on the same data folder it stands aside (the app
// shows the reminder itself). Otherwise it shows the notification and waits, up to WAIT_LIMIT_MS,
// for the user's choice; choosing it starts the app in this process's place.
class ReminderProcess {
public:
    static constexpr const char* FLAG = "--show-reminder";
    static constexpr std::int64_t WAIT_LIMIT_MS = 60 * 60 * 1000;

    // The full command: executable, FLAG, then one "--name=value" word per field that is set.
    static std::vector<std::string> arguments(const std::string& executable,
                                              const ReminderRequest& request);
    // Reads such a command (argv[0] included); none, with the reason, when it does not fit.
    static std::optional<ReminderRequest> parse(const std::vector<std::string>& argv,
                                                std::string& error);
    // Whether the command line asks for the reminder process.
    static bool invoked(int argc, const char* const* argv);
    // The whole run; returns the exit status.
    static int main(int argc, const char* const* argv);

    // Runs with the user's choice and the service's activation token.
    using Opener = std::function<void(const std::string& activationToken)>;
    // Shows the request unless the app holds its data folder, waits for the user (unless the
    // service offers no actions, so there is nothing to wait for), and calls `openApp` when the
    // user chose the notification and the app still does not run. 0 when all went as it should,
    // 1 when the notification could not be shown.
    enum class Wait { ForChoice, No };
    static int show(const ReminderRequest& request, INotificationPresenter& presenter,
                    const Opener& openApp, const Clock& clock, Wait wait = Wait::ForChoice);
    // Whether a running app holds the data folder.
    static bool appRunning(const std::string& dataDirectory);
    // Replaces this process with the app on the data folder; returns only when that fails.
    static void execApp(const std::string& executable, const std::string& dataDirectory,
                        const std::string& activationToken);
    // This process's binary ("" when it cannot be told).
    static std::string selfExecutable();
};

}  // namespace rt
