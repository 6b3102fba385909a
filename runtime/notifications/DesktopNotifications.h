#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "runtime/notifications/ILocalNotifications.h"
#include "runtime/notifications/INotificationPresenter.h"
#include "runtime/notifications/SystemdTimerKeeper.h"
#include "runtime/time/Timers.h"

namespace rt {

class Clock;
class Runtime;
class SoundManager;

struct DesktopNotificationsOptions {
    std::shared_ptr<INotificationPresenter> presenter;
    // Keeps each scheduled notification as a systemd user timer as well, so that it fires while
    // the app is closed; null where the desktop has no systemd user session.
    std::unique_ptr<SystemdTimerKeeper> systemd;
    // What the timer runs: the app binary (absolute) with the reminder flag, on this data folder.
    std::string executable;
    std::string dataDirectory;
    std::string iconPath;
    // Where a record's sound file is found; "" for the sound manager's folder.
    std::string soundFolder;
    // Null: SoundManager::current().
    SoundManager* sound = nullptr;
    // Raises the app's window when the user chooses a notification.
    std::function<void()> bringToFront;
    std::string actionLabel = "Open";
    // A notification found this late (the machine slept through it, the clock jumped) is not
    // shown at the wrong time; a daily one waits for its next day.
    std::int64_t lateLimitMs = 15 * 60 * 1000;
    // Systemd is brought in line this long after the last change, so that the cancel-and-
    // schedule of every re-evaluation, and the evaluations while the app starts, cost nothing.
    std::int64_t systemdDelayMs = 5000;
};

// The desktop's plug-in. While the app runs it fires each scheduled notification itself (a
// timer, checked against the wall clock at least once a minute) and shows it through the
// presenter with the app's icon, playing the record's sound through the sound manager; choosing
// it raises the app and sends the selected notice. Where systemd keeps user timers, every
// scheduled notification is also kept as one, whose service shows it while the app is closed
// (the reminder process stands aside while the app runs). Cancelling removes the app's timer,
// the notification on the screen and the systemd timer. Notices arrive on the app's event loop.
class DesktopNotifications : public ILocalNotifications {
public:
    // Recheck the wall clock this often while waiting, so sleep and clock changes are noticed.
    static constexpr std::int64_t CHECK_INTERVAL_MS = 60 * 1000;
    // How often replies from the notification service are collected while one is on screen:
    // briskly just after it appeared, when the user is most likely to click it, then calmly.
    static constexpr std::int64_t PUMP_INTERVAL_MS = 250;
    static constexpr std::int64_t PUMP_BRISK_FOR_MS = 30 * 1000;
    static constexpr std::int64_t PUMP_CALM_INTERVAL_MS = 1000;

    // Uses the runtime's clock and timers; the runtime must outlive this.
    explicit DesktopNotifications(DesktopNotificationsOptions options);
    DesktopNotifications(DesktopNotificationsOptions options, Runtime& runtime);
    ~DesktopNotifications() override;
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // The plug-in for this desktop: libnotify, the app icon and sounds from the asset folder,
    // and systemd user timers when a user manager runs. `executable` empty: this process's.
    static std::shared_ptr<DesktopNotifications> forThisDesktop(const std::string& dataDirectory,
                                                                std::function<void()> bringToFront,
                                                                std::string executable = {});

    std::string name() const override { return "desktop"; }
    void initialise() override;
    bool supported() const override { return _server.has_value(); }
    std::string version() const override;
    NoticeSignal& shownNotice() override { return _notices.shown; }
    NoticeSignal& selectedNotice() override { return _notices.selected; }
    NoticeSignal& generalNotice() override { return _notices.general; }
    // The desktop asks no permission: the app may notify when a notification service answers.
    void registerForNotifications() override;
    bool registered() const override { return _registered; }
    void schedule(int id, const LocalNotification& record) override;
    void cancel(int id) override;
    void cancelAll() override;

    // When the app fires the notification with the id next; none when it is not scheduled.
    std::optional<std::int64_t> nextFireMs(int id) const;
    SystemdTimerKeeper* systemd() const { return _options.systemd.get(); }
    // Applies waiting systemd changes now.
    void syncSystemd();
    // The sound file the notification service is given for a record: the same sound as Ogg or
    // WAV when the folder has one (services rarely play MP3), else the record's own file.
    std::string serviceSoundFile(const std::string& sound) const;

private:
    struct Pending {
        LocalNotification record;
        std::int64_t fireAtMs = 0;
        ScopedTimer timer;
    };
    void arm(int id);
    void check(int id);
    void present(int id, const LocalNotification& record);
    void dropSound(int id);
    void afterSystemdChange();
    void startPumping();
    void pumpLater();
    ReminderTimer timerFor(const LocalNotification& record, std::int64_t fireAtMs) const;
    std::string soundPath(const std::string& sound) const;

    DesktopNotificationsOptions _options;
    Clock& _clock;
    Timers& _timers;
    SoundManager& _sound;
    NoticeSignals _notices;
    std::optional<NotificationServer> _server;
    std::string _whyNot;
    bool _registered = false;
    std::map<int, Pending> _pending;
    std::map<int, std::string> _soundIds;
    std::set<int> _onScreen;
    ScopedTimer _pumpTimer;
    std::int64_t _lastShownMs = 0;  // monotonic
    ScopedTimer _systemdTimer;
    // Presenter handlers hold it weakly: none runs once this is gone.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace rt
