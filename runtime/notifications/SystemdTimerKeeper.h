#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/notifications/ICommandRunner.h"
#include "runtime/time/Clock.h"

namespace rt {

// One reminder kept by the user's systemd: a timer unit that starts a service unit at the
// calendar time, with or without the app running.
struct ReminderTimer {
    std::string onCalendar;            // a systemd calendar event: "*-*-* 21:30:00"
    std::vector<std::string> command;  // what the service runs; argv[0] an absolute path
    std::string description;

    bool operator==(const ReminderTimer&) const = default;
};

struct SystemdTimerKeeperOptions {
    // Where the user's unit files go (~/.config/systemd/user).
    std::string unitDirectory;
    // Names every unit this keeper owns: "<prefix>-<id>.timer" and ".service".
    std::string unitPrefix;
    std::shared_ptr<ICommandRunner> runner;
    std::string systemctl = "systemctl";
};

// Keeps the app's scheduled notifications as per-user systemd timers. Changes are collected
// (keep, remove) and applied together by sync(), which writes only the unit files that differ
// from what is on disk and runs systemctl only for those, so re-keeping an unchanged reminder
// costs nothing. Units of the prefix that nobody keeps any more (a cancel, or an earlier run)
// are stopped, disabled and removed. Failures are logged; sync() carries on with the rest.
class SystemdTimerKeeper {
public:
    explicit SystemdTimerKeeper(SystemdTimerKeeperOptions options);

    void keep(int id, ReminderTimer timer);
    void remove(int id);
    void removeAll();
    // Changes not yet applied.
    bool pending() const { return _pending; }
    // Brings the unit folder and systemd in line with what is kept; false when a step failed.
    bool sync();

    const std::map<int, ReminderTimer>& kept() const { return _kept; }
    std::string unitName(int id) const;  // without the ".timer" / ".service" suffix
    const SystemdTimerKeeperOptions& options() const { return _options; }

    std::string timerUnitText(int id, const ReminderTimer& timer) const;
    std::string serviceUnitText(const ReminderTimer& timer) const;

    // One ExecStart= word: double-quoted, with C escapes, and "%" and "$" doubled so that
    // systemd expands neither %-sequences nor variables in it.
    static std::string quoteArgument(const std::string& argument);
    // "*-*-* 21:30:00" (daily) or "2026-03-29 21:30:00" (once), with the zone appended when
    // one is named.
    static std::string onCalendarValue(const LocalDateTime& at, bool daily,
                                       const std::string& zone);
    // $XDG_CONFIG_HOME/systemd/user when that is absolute, else ~/.config/systemd/user; "" when
    // neither is known.
    static std::string defaultUnitDirectory();
    // Whether a systemd user manager runs for this session (its private socket is in the
    // runtime folder, $XDG_RUNTIME_DIR).
    static bool userSessionAvailable(const std::string& runtimeDirectory);
    // A prefix that keeps the units of different data folders apart.
    static std::string unitPrefixFor(const std::string& dataDirectory);

private:
    bool systemctl(const std::vector<std::string>& args);
    std::vector<int> installedIds() const;
    bool writeUnit(const std::string& file, const std::string& text);
    void removeUnitFiles(int id);

    SystemdTimerKeeperOptions _options;
    std::map<int, ReminderTimer> _kept;
    bool _pending = false;
};

}  // namespace rt
