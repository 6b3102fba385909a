/*
 * Stands in for a platform's notifications by keeping them in memory. Each operation passes
 * through begin(), which logs it, tells the observer and throws if a test asked for a failure,
 * before any state changes. Scheduling computes a fire time but starts no timer; notices go out
 * only through the inject methods, which leave the schedule untouched.
 */
#include "runtime/notifications/RecordingNotifications.h"

#include "runtime/Runtime.h"
#include "runtime/notifications/DailyRepeat.h"

namespace rt {

RecordingNotifications::RecordingNotifications(const Clock* clock) : _clock(clock) {}

std::int64_t RecordingNotifications::now() const {
    if (_clock) return _clock->epochMs();
    return Runtime::hasCurrent() ? Runtime::current().clock().epochMs() : 0;
}

// The order matters: a failing operation is still logged and observed. The failure stays set for
// later calls until succeedOn() removes it.
void RecordingNotifications::begin(Operation operation, std::string text) {
    _operations.push_back(text);
    if (_observer) _observer(text);
    auto failure = _failures.find(operation);
    if (failure != _failures.end()) throw NotificationError(failure->second);
}

void RecordingNotifications::initialise() {
    begin(Operation::Initialise, "initialise");
    _initialised = true;
}

void RecordingNotifications::registerForNotifications() {
    begin(Operation::Register, "register");
    // Takes the permission as it is now; changing it later has no effect on registered() until the
    // app registers again.
    _registered = _permission;
}

void RecordingNotifications::schedule(int id, const LocalNotification& record) {
    begin(Operation::Schedule, "schedule " + std::to_string(id));
    // The checks follow begin(), so a refused call appears in the log, and they precede the
    // assignment, so an earlier notification under the id survives.
    if (id < 0)
        throw NotificationError("notification ids are 0 or above, not " + std::to_string(id));
    if (record.delaySeconds < 0)
        throw NotificationError("a notification cannot fire in the past (delay " +
                                std::to_string(record.delaySeconds) + " s)");
    if (record.repeat != RepeatInterval::None && record.repeat != RepeatInterval::Daily)
        throw NotificationError("unknown repeat interval code " +
                                std::to_string(static_cast<int>(record.repeat)));
    const std::int64_t at = now();
    // With the clock at 1000 ms and a delay of 5 s, it fires at 6000 ms.
    _scheduled[id] = Scheduled{record, at, at + record.delaySeconds * 1000};
}

void RecordingNotifications::cancel(int id) {
    begin(Operation::Cancel, "cancel " + std::to_string(id));
    // Listed even when nothing was scheduled under the id.
    _cancelled.push_back(id);
    _scheduled.erase(id);
}

void RecordingNotifications::cancelAll() {
    begin(Operation::CancelAll, "cancelAll");
    _scheduled.clear();
}

// The pointer refers into the map and is valid until the id is cancelled; scheduling the id again
// overwrites what it points to.
const RecordingNotifications::Scheduled* RecordingNotifications::find(int id) const {
    auto it = _scheduled.find(id);
    return it == _scheduled.end() ? nullptr : &it->second;
}

std::optional<std::int64_t> RecordingNotifications::nextFireAfter(int id,
                                                                  std::int64_t afterMs) const {
    const Scheduled* s = find(id);
    if (!s) return std::nullopt;
    // Strictly later: a one-off due at 6000 is still ahead after 5999, but gives none after 6000.
    if (s->fireAtMs > afterMs) return s->fireAtMs;
    if (s->record.repeat != RepeatInterval::Daily) return std::nullopt;
    // A daily repeat needs a clock to work out local time, so without one there is no answer.
    if (!_clock && !Runtime::hasCurrent()) return std::nullopt;
    const Clock& clock = _clock ? *_clock : Runtime::current().clock();
    return DailyRepeat::nextAfter(clock, s->fireAtMs, afterMs);
}

// Empties the logs alone; scheduled notifications and requested failures remain.
void RecordingNotifications::clearOperations() {
    _operations.clear();
    _cancelled.clear();
}

void RecordingNotifications::failOn(Operation operation, std::string message) {
    _failures[operation] = std::move(message);
}

void RecordingNotifications::succeedOn(Operation operation) { _failures.erase(operation); }

void RecordingNotifications::injectShown(int id, std::string data) {
    _notices.shown.dispatch(NotificationNotice{NotificationNotice::SHOWN, id, std::move(data)});
}

void RecordingNotifications::injectSelected(int id, std::string data) {
    _notices.selected.dispatch(
        NotificationNotice{NotificationNotice::SELECTED, id, std::move(data)});
}

void RecordingNotifications::injectGeneral(std::string type, int id, std::string data) {
    _notices.general.dispatch(NotificationNotice{std::move(type), id, std::move(data)});
}

}  // namespace rt
