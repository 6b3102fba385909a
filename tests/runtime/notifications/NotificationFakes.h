#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/notifications/ICommandRunner.h"
#include "runtime/notifications/INotificationPresenter.h"
#include "runtime/notifications/LocalNotification.h"
#include "runtime/time/Clock.h"

namespace frettle_test {

// A notification service in memory: remembers what was shown and closed, and delivers the
// user's choices and dismissals on the next pump, as the real one does.
class FakePresenter : public rt::INotificationPresenter {
public:
    struct Shown {
        rt::Presentation presentation;
        std::int64_t atMs;  // the clock's epoch time when it was shown
    };

    explicit FakePresenter(rt::VirtualClock* clock = nullptr) : _clock(clock) {}

    std::optional<rt::NotificationServer> server =
        rt::NotificationServer{"fake-daemon", "tests", "1.0", "1.2", {"actions", "body", "sound"}};
    std::string whyNot = "no notification service (fake)";
    std::optional<std::string> failShow;
    std::vector<Shown> shown;
    std::vector<int> closed;
    int pumps = 0;
    int connects = 0;
    // Runs inside waitForReplies before anything is delivered.
    std::function<void()> onWait;

    std::optional<rt::NotificationServer> connect(std::string& why) override {
        ++connects;
        if (!server) why = whyNot;
        return server;
    }
    void show(const rt::Presentation& p, Handlers handlers) override {
        if (failShow) throw rt::NotificationError(*failShow);
        shown.push_back({p, _clock ? _clock->epochMs() : 0});
        _open[p.id] = std::move(handlers);
    }
    void close(int id) override {
        closed.push_back(id);
        _open.erase(id);
    }
    void pump() override {
        ++pumps;
        std::vector<Reply> replies;
        replies.swap(_replies);
        for (const Reply& r : replies) {
            auto it = _open.find(r.id);
            if (it == _open.end()) continue;
            Handlers h = it->second;
            if (r.activated) {
                if (h.activated) h.activated(r.token);
            } else {
                _open.erase(it);
                if (h.closed) h.closed(r.reason);
            }
        }
    }
    void waitForReplies(std::int64_t timeoutMs) override {
        if (onWait) onWait();
        // Nothing to report: the time runs out.
        if (_replies.empty() && _clock) _clock->advanceMicros(timeoutMs * 1000);
        pump();
    }
    bool awaitingReplies() const override { return !_open.empty(); }

    // The user clicks the notification / it goes away.
    void choose(int id, std::string token = {}) {
        _replies.push_back({id, true, std::move(token), 0});
    }
    void dismiss(int id, int reason = 2) { _replies.push_back({id, false, {}, reason}); }
    bool isOpen(int id) const { return _open.count(id) > 0; }

private:
    struct Reply {
        int id;
        bool activated;
        std::string token;
        int reason;
    };
    rt::VirtualClock* _clock;
    std::map<int, Handlers> _open;
    std::vector<Reply> _replies;
};

// Records every command instead of running it; a command whose words include `failWord`
// fails with `failText` on standard error.
class RecordingRunner : public rt::ICommandRunner {
public:
    std::vector<std::vector<std::string>> commands;
    std::string failWord;
    std::string failText = "Failed to connect to bus";

    rt::CommandResult run(const std::vector<std::string>& argv) override {
        commands.push_back(argv);
        for (const std::string& a : argv)
            if (!failWord.empty() && a == failWord) return {true, 1, failText};
        return {true, 0, {}};
    }
    // The commands as single lines: "systemctl --user daemon-reload".
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& c : commands) {
            std::string line;
            for (const auto& a : c) line += (line.empty() ? "" : " ") + a;
            out.push_back(line);
        }
        return out;
    }
};

}  // namespace frettle_test
