#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/event/EventDispatcher.h"
#include "runtime/notifications/ILocalNotifications.h"
#include "runtime/time/Clock.h"
#include "runtime/time/Timers.h"
#include "runtime/util/Connection.h"
#include "src/core/AppComponent.h"
#include "src/model/IReminderScheduler.h"

namespace frettle {

class Time;

// Keeps the one reminder of the Frettle period in the platform's notification facility in line
// with three conditions: a period is set, the active list holds a worry, and notifications are
// not switched off. Registered as NOTIFICATIONS. Re-evaluates at construction, on every
// FRETTLE_UPDATED, on WORRY_LIST_UPDATED from the active list, on every write of `enabled`, and
// once more after the splash has ended and the stored period and lists have been read, so that
// a reminder is pending after every launch whenever the conditions hold.
//
// A plug-in that fails to set up is reported once ("ERROR:" + its message) and not used again:
// the app runs on without reminders. When the user opens the app from the reminder, that
// notification is cancelled 500 ms later and the reminder is evaluated afresh, so that the next
// day's reminder stays pending. Needs a current runtime (its clock and timers).
class FrettleNotifications : public AppComponent, public IReminderScheduler {
public:
    static constexpr int REMINDER_ID = 1;
    static inline const std::string TITLE = "It's time to start Frettle";
    static inline const std::string ICON_TYPE = "calendar";
    static inline const std::string SOUND = "notification.mp3";
    static constexpr std::int64_t SELECTED_CANCEL_DELAY_MS = 500;

    // Without a plug-in, the platform's (rt::LocalNotifications::current()).
    explicit FrettleNotifications(DispatcherPtr dispatcher,
                                  std::shared_ptr<rt::ILocalNotifications> plugin = nullptr);
    ~FrettleNotifications() override;
    void release() override;

    // Write-only: any value re-evaluates; the switch itself is Settings::disableNotifications.
    void setEnabled(bool value);
    void reschedule() override { setEnabled(true); }

    // Whether the app may notify (the settings screen tells the user when it may not).
    bool registered() const;
    bool pluginWorking() const { return _pluginWorking; }
    const std::shared_ptr<rt::ILocalNotifications>& plugin() const { return _plugin; }

    // The reminder for a start time, `delaySeconds` from now.
    static rt::LocalNotification reminderFor(const Time& start, std::int64_t delaySeconds);
    // Whole seconds from `nowMs` to `fireMs`, rounded up.
    static std::int64_t delaySeconds(std::int64_t nowMs, std::int64_t fireMs);

private:
    void setUpPlugin();
    void updateEnabled();
    void scheduleReminder();
    void cancelAll();
    void onWorryListUpdated(const rt::Event& e);
    void onStartUpComplete();
    void onSelected(const rt::NotificationNotice& notice);
    static void logNotice(const rt::NotificationNotice& notice);

    rt::Clock& _clock;
    rt::Timers& _timers;
    std::shared_ptr<rt::ILocalNotifications> _plugin;
    bool _pluginWorking = false;
    rt::Connection _frettleListener;
    rt::Connection _listListener;
    rt::Connection _startUpListener;
    std::vector<rt::Connection> _notices;
    rt::ScopedTimer _afterStartUp;
    std::vector<rt::ScopedTimer> _selectedCancels;
};

}  // namespace frettle
