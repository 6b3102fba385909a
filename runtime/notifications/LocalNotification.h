#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "runtime/signal/Signal.h"

namespace rt {

// Repeat codes of a notification record. This plug-in takes code 4 as "every day at the same
// local clock time" (not every 24 hours: on the days the clocks change the two differ).
enum class RepeatInterval : int { None = 0, Daily = 4 };

// What the app hands the notification facility to schedule.
struct LocalNotification {
    std::string tickerText;  // the one-line text status bars show
    std::string title;
    std::string body;
    std::string iconType;  // a phone's small-icon kind; desktops show the app's icon instead
    int badgeCount = 0;
    bool vibrate = false;
    bool playSound = false;
    std::string sound;  // a file name in the app's sound folder
    std::int64_t delaySeconds = 0;
    RepeatInterval repeat = RepeatInterval::None;

    bool operator==(const LocalNotification&) const = default;
};

// A report from the notification facility about one of the app's notifications.
struct NotificationNotice {
    static inline const std::string SHOWN = "shown";
    static inline const std::string SELECTED = "selected";
    static inline const std::string CLOSED = "closed";

    std::string type;  // SHOWN, SELECTED, or another kind of report (CLOSED)
    int id = 0;
    std::string data;  // the notification's ticker text, or what the report adds
};

using NoticeSignal = Signal<const NotificationNotice&>;

// The facility refused an operation; the message says why.
class NotificationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The three notices every back end publishes.
struct NoticeSignals {
    NoticeSignal shown;     // a notification was shown to the user
    NoticeSignal selected;  // the user chose a notification (and so opened the app)
    NoticeSignal general;   // any other report, such as a notification being closed
};

}  // namespace rt
