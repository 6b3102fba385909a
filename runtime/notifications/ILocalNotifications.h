#pragma once

#include <string>

#include "runtime/notifications/LocalNotification.h"

namespace rt {

// The platform's local-notification plug-in: notifications scheduled under an id, which outlive
// the app where the platform allows it. Operations that the platform refuses throw
// NotificationError. Notices are delivered on the app's event loop.
class ILocalNotifications {
public:
    virtual ~ILocalNotifications() = default;

    // "desktop", "recording", ...
    virtual std::string name() const = 0;
    virtual void initialise() = 0;
    virtual bool supported() const = 0;
    virtual std::string version() const = 0;

    virtual NoticeSignal& shownNotice() = 0;
    virtual NoticeSignal& selectedNotice() = 0;
    virtual NoticeSignal& generalNotice() = 0;

    // Asks the platform for permission to notify where it requires one.
    virtual void registerForNotifications() = 0;
    // Whether the app may notify (permission granted, a notification service present).
    virtual bool registered() const = 0;

    // Replaces whatever is scheduled under the id (0 or above).
    virtual void schedule(int id, const LocalNotification& record) = 0;
    // Removes the notification with the id, scheduled or shown; an unknown id is no error.
    virtual void cancel(int id) = 0;
    virtual void cancelAll() = 0;
};

}  // namespace rt
