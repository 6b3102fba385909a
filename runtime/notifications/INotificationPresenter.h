#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt {

// One notification on the desktop.
struct Presentation {
    int id = 0;  // the app's id; showing the same id again replaces the notification
    std::string title;
    std::string body;
    std::string iconPath;   // a file; "" for none
    std::string soundFile;  // a sound file for the notification service to play; "" for none
    bool silent = false;    // the service plays no sound of its own (the app plays one)
    std::string actionLabel = "Open";
};

// The notification service that answered.
struct NotificationServer {
    std::string name;
    std::string vendor;
    std::string version;
    std::string protocolVersion;
    std::vector<std::string> capabilities;
};

// What shows notifications on this desktop.
class INotificationPresenter {
public:
    struct Handlers {
        // The user chose the notification; the token lets the chosen app take the focus.
        std::function<void(const std::string& activationToken)> activated;
        // The notification went away (expired, dismissed, closed); the freedesktop reason code.
        std::function<void(int reason)> closed;
    };

    virtual ~INotificationPresenter() = default;
    // Reaches the notification service; none, with the reason, when there is none.
    virtual std::optional<NotificationServer> connect(std::string& whyNot) = 0;
    // Throws NotificationError when the service does not take it.
    virtual void show(const Presentation& presentation, Handlers handlers) = 0;
    // Takes the notification off the screen; an unknown id is ignored.
    virtual void close(int id) = 0;
    // Delivers what the service has reported since the last call. Handlers run only from here.
    virtual void pump() = 0;
    // Waits until the service reports something or the time is up, then pumps.
    virtual void waitForReplies(std::int64_t timeoutMs) = 0;
    // Whether a notification on the screen may still report back.
    virtual bool awaitingReplies() const = 0;
};

}  // namespace rt
