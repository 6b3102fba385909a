#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/notifications/ILocalNotifications.h"

namespace rt {

class Clock;

// The headless host's plug-in: shows nothing and remembers what is scheduled, when it would
// fire and what was cancelled. Tests inject the notices a platform would send and make any
// operation fail.
class RecordingNotifications : public ILocalNotifications {
public:
    enum class Operation { Initialise, Register, Schedule, Cancel, CancelAll };

    struct Scheduled {
        LocalNotification record;
        std::int64_t scheduledAtMs = 0;  // epoch milliseconds
        std::int64_t fireAtMs = 0;       // the first time it would fire
    };

    // Without a clock, the runtime's current clock (epoch 0 when there is none).
    explicit RecordingNotifications(const Clock* clock = nullptr);

    std::string name() const override { return "recording"; }
    void initialise() override;
    bool supported() const override { return _initialised; }
    std::string version() const override { return "recording 1"; }
    NoticeSignal& shownNotice() override { return _notices.shown; }
    NoticeSignal& selectedNotice() override { return _notices.selected; }
    NoticeSignal& generalNotice() override { return _notices.general; }
    void registerForNotifications() override;
    bool registered() const override { return _registered; }
    void schedule(int id, const LocalNotification& record) override;
    void cancel(int id) override;
    void cancelAll() override;

    // What is scheduled now, by id.
    const std::map<int, Scheduled>& scheduled() const { return _scheduled; }
    const Scheduled* find(int id) const;
    // When the notification with the id would fire next after `afterMs` (daily ones repeat at
    // the same local clock time); none when nothing is scheduled under the id or a one-off
    // has already fired.
    std::optional<std::int64_t> nextFireAfter(int id, std::int64_t afterMs) const;
    // Ids given to cancel(), in order (cancelAll() is not listed here).
    const std::vector<int>& cancelled() const { return _cancelled; }
    // Every operation in order: "initialise", "register", "schedule 1", "cancel 1", "cancelAll".
    const std::vector<std::string>& operations() const { return _operations; }
    void clearOperations();

    // The next calls of the operation throw NotificationError with the message.
    void failOn(Operation operation, std::string message);
    void succeedOn(Operation operation);
    // Whether the "user" grants permission when asked (granted unless told otherwise).
    void setPermissionGranted(bool granted) { _permission = granted; }
    // Told of every operation as it starts, before it takes effect.
    void setObserver(std::function<void(const std::string& operation)> observer) {
        _observer = std::move(observer);
    }

    // Notices as the platform would deliver them.
    void injectShown(int id, std::string data = {});
    void injectSelected(int id, std::string data = {});
    void injectGeneral(std::string type, int id, std::string data = {});

private:
    void begin(Operation operation, std::string text);
    std::int64_t now() const;

    const Clock* _clock;
    NoticeSignals _notices;
    bool _initialised = false;
    bool _registered = false;
    bool _permission = true;
    std::map<int, Scheduled> _scheduled;
    std::vector<int> _cancelled;
    std::vector<std::string> _operations;
    std::map<Operation, std::string> _failures;
    std::function<void(const std::string&)> _observer;
};

}  // namespace rt
