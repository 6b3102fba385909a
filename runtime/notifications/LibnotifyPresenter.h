#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/notifications/INotificationPresenter.h"

typedef struct _NotifyNotification NotifyNotification;

namespace rt {

// Notifications through the freedesktop notification service on the session bus, with libnotify.
// The service's replies arrive on GLib's default main context, which pump() runs without
// blocking.
class LibnotifyPresenter : public INotificationPresenter {
public:
    explicit LibnotifyPresenter(std::string appName);
    ~LibnotifyPresenter() override;
    LibnotifyPresenter(const LibnotifyPresenter&) = delete;
    LibnotifyPresenter& operator=(const LibnotifyPresenter&) = delete;

    std::optional<NotificationServer> connect(std::string& whyNot) override;
    void show(const Presentation& presentation, Handlers handlers) override;
    void close(int id) override;
    void pump() override;
    void waitForReplies(std::int64_t timeoutMs) override;
    bool awaitingReplies() const override { return !_shown.empty(); }

    // "0.8.1", the libnotify this was built with.
    static std::string libraryVersion();

private:
    struct Shown;
    struct Reply {
        int id;
        std::uint64_t serial;
        bool activated;  // else closed
        std::string token;
        int reason;
    };
    static void onAction(NotifyNotification* n, char* action, void* data);
    static void onClosed(NotifyNotification* n, void* data);
    void forget(int id);
    bool initialise(std::string& whyNot);

    std::string _appName;
    bool _initialised = false;
    std::map<int, std::unique_ptr<Shown>> _shown;
    std::vector<Reply> _replies;
};

}  // namespace rt
