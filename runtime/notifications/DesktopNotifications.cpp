/*
 * Runs the desktop side of scheduled notifications as a chain of one-shot timers. schedule()
 * stores a record in _pending and arm() sets its timer; check() then waits on, shows the
 * notification through present(), or lets it go as too late, and moves a daily one to its next
 * day. Alongside, schedule() and the cancel calls queue changes for systemd, which are written
 * together after a quiet delay. While the presenter awaits replies, a pump timer collects them and
 * so runs the handlers set in present(). Observers and handlers may change _pending or destroy
 * this object, so code that goes on after calling them checks _alive and looks its entry up again.
 */
#include "runtime/notifications/DesktopNotifications.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "runtime/Runtime.h"
#include "runtime/assets/SymbolLibrary.h"
#include "runtime/notifications/DailyRepeat.h"
#include "runtime/notifications/LibnotifyPresenter.h"
#include "runtime/notifications/ReminderProcess.h"
#include "runtime/notifications/SpawnCommandRunner.h"
#include "runtime/sound/SoundManager.h"
#include "runtime/util/Log.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

// Derived from the notification id, so two notifications that use the same file still have
// separate entries in the sound manager: id 7 gives "LocalNotification.7".
std::string soundIdFor(int id) { return "LocalNotification." + std::to_string(id); }

}  // namespace

DesktopNotifications::DesktopNotifications(DesktopNotificationsOptions options)
    : DesktopNotifications(std::move(options), Runtime::current()) {}

// _sound is initialised from _options, not from the moved-from parameter, so _options must stay
// declared before it in the class.
DesktopNotifications::DesktopNotifications(DesktopNotificationsOptions options, Runtime& runtime)
    : _options(std::move(options)), _clock(runtime.clock()), _timers(runtime.timers()),
      _sound(_options.sound ? *_options.sound : SoundManager::current()) {
    if (!_options.presenter) throw std::invalid_argument("DesktopNotifications needs a presenter");
    if (_options.systemd && _options.executable.empty())
        throw std::invalid_argument("DesktopNotifications needs the app binary for systemd timers");
    if (_options.soundFolder.empty()) _options.soundFolder = SoundManager::defaultFolder();
}

// Sounds added by schedule() live in the sound manager, which is not owned here, so they are taken
// out one by one.
DesktopNotifications::~DesktopNotifications() {
    // What the user last chose must reach systemd even when the app quits at once.
    syncSystemd();
    _pending.clear();
    while (!_soundIds.empty()) dropSound(_soundIds.begin()->first);
    // Notifications on the screen stay there; their replies are no longer heard.
}

// Without a user session, a unit folder or a known executable, systemd stays null and reminders
// depend on the running app. The executable check also keeps the constructor from throwing.
std::shared_ptr<DesktopNotifications> DesktopNotifications::forThisDesktop(
    const std::string& dataDirectory, std::function<void()> bringToFront, std::string executable) {
    DesktopNotificationsOptions o;
    o.presenter = std::make_shared<LibnotifyPresenter>("Frettle");
    o.executable = executable.empty() ? ReminderProcess::selfExecutable() : std::move(executable);
    // The timer's service starts in another folder: a relative path would name another place.
    std::error_code ec;
    const fs::path absolute = fs::absolute(dataDirectory, ec);
    // Set before the unit prefix is derived from it, so "data" and "./data" started from one
    // folder lead to the same prefix. If no absolute path can be formed, the folder is used as
    // given.
    o.dataDirectory = ec ? dataDirectory : absolute.lexically_normal().string();
    o.iconPath = SymbolLibrary::defaultRoot() + "/icons/clock.svg";
    o.bringToFront = std::move(bringToFront);
    o.actionLabel = "Open Frettle";
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    const std::string unitDir = SystemdTimerKeeper::defaultUnitDirectory();
    if (SystemdTimerKeeper::userSessionAvailable(runtimeDir ? runtimeDir : "") &&
        !unitDir.empty() && !o.executable.empty()) {
        o.systemd = std::make_unique<SystemdTimerKeeper>(SystemdTimerKeeperOptions{
            .unitDirectory = unitDir,
            .unitPrefix = SystemdTimerKeeper::unitPrefixFor(o.dataDirectory),
            .runner = std::make_shared<SpawnCommandRunner>(),
        });
    } else {
        log::debug("notifications: no systemd user session; reminders fire while Frettle runs");
    }
    return std::make_shared<DesktopNotifications>(std::move(o));
}

void DesktopNotifications::initialise() {
    std::string why;
    _server = _options.presenter->connect(why);
    _whyNot = _server ? std::string() : why;
    if (!_server) log::debug("notifications: {}", why);
}

std::string DesktopNotifications::version() const {
    std::string v = "freedesktop notifications, libnotify " + LibnotifyPresenter::libraryVersion();
    v += _server ? ", service " + _server->name + " " + _server->version
                 : " (no notification service: " + _whyNot + ")";
    if (_options.systemd) v += ", systemd user timers";
    return v;
}

// Connects afresh, so a service that has started since initialise() is found. A failed attempt
// clears _registered but leaves _server as it was.
void DesktopNotifications::registerForNotifications() {
    std::string why;
    auto server = _options.presenter->connect(why);
    _registered = server.has_value();
    if (server) {
        _server = std::move(server);
        _whyNot.clear();
    } else {
        _whyNot = why;
    }
}

std::string DesktopNotifications::soundPath(const std::string& sound) const {
    if (sound.empty() || sound.front() == '/') return sound;
    return _options.soundFolder + "/" + sound;
}

// Tries the extensions in order and takes the first regular file: "bell.mp3" beside "bell.wav"
// gives "bell.wav", but "bell.ogg" would win over both. With no match the record's own path is
// returned, without a check that it exists. The error code keeps an unreadable folder from
// throwing.
std::string DesktopNotifications::serviceSoundFile(const std::string& sound) const {
    if (sound.empty()) return {};
    const fs::path path = soundPath(sound);
    for (const char* ext : {".ogg", ".oga", ".wav"}) {
        fs::path other = path;
        other.replace_extension(ext);
        std::error_code ec;
        if (fs::is_regular_file(other, ec)) return other.string();
    }
    return path.string();
}

// The daily flag goes into the calendar value, so systemd repeats by itself; check() moves the
// app's own fire time on without touching the systemd timer.
ReminderTimer DesktopNotifications::timerFor(const LocalNotification& record,
                                             std::int64_t fireAtMs) const {
    ReminderRequest request;
    request.dataDirectory = _options.dataDirectory;
    request.title = record.title;
    request.body = record.body;
    request.iconPath = _options.iconPath;
    request.soundFile = record.playSound ? serviceSoundFile(record.sound) : std::string();
    request.actionLabel = _options.actionLabel;
    ReminderTimer t;
    t.onCalendar = SystemdTimerKeeper::onCalendarValue(
        _clock.toLocal(fireAtMs), record.repeat == RepeatInterval::Daily, _clock.timeZone());
    t.command = ReminderProcess::arguments(_options.executable, request);
    t.description = record.tickerText.empty() ? record.title : record.tickerText;
    return t;
}

// All arguments are checked before anything changes, so a rejected call leaves an earlier schedule
// for the id in force. A notification with this id that is already on the screen stays there;
// cancel() is what closes it.
void DesktopNotifications::schedule(int id, const LocalNotification& record) {
    if (id < 0)
        throw NotificationError("notification ids are 0 or above, not " + std::to_string(id));
    if (record.delaySeconds < 0)
        throw NotificationError("a notification cannot fire in the past (delay " +
                                std::to_string(record.delaySeconds) + " s)");
    if (record.repeat != RepeatInterval::None && record.repeat != RepeatInterval::Daily)
        throw NotificationError("unknown repeat interval code " +
                                std::to_string(static_cast<int>(record.repeat)));
    _pending.erase(id);
    dropSound(id);
    if (record.playSound && !record.sound.empty()) {
        const std::string soundId = soundIdFor(id);
        if (_sound.addSound(soundId, soundPath(record.sound)))
            _soundIds[id] = soundId;
        else
            log::debug("notifications: {} will sound through the notification service",
                       record.sound);
    }
    const std::int64_t fireAt = _clock.epochMs() + record.delaySeconds * 1000;
    Pending& p = _pending[id];
    p.record = record;
    p.fireAtMs = fireAt;
    arm(id);
    if (_options.systemd) {
        _options.systemd->keep(id, timerFor(record, fireAt));
        afterSystemdChange();
    }
}

void DesktopNotifications::cancel(int id) {
    _pending.erase(id);
    dropSound(id);
    if (_onScreen.erase(id)) _options.presenter->close(id);
    // Passed on even when the id is not in _pending: a one-off that has fired has already left the
    // map, while its systemd entry may still be kept.
    if (_options.systemd) {
        _options.systemd->remove(id);
        afterSystemdChange();
    }
}

void DesktopNotifications::cancelAll() {
    _pending.clear();
    while (!_soundIds.empty()) dropSound(_soundIds.begin()->first);
    // The closed handler erases from _onScreen, so the loop walks a separate set that no handler
    // can change under it.
    std::set<int> shown;
    shown.swap(_onScreen);
    for (int id : shown) _options.presenter->close(id);
    if (_options.systemd) {
        _options.systemd->removeAll();
        afterSystemdChange();
    }
}

std::optional<std::int64_t> DesktopNotifications::nextFireMs(int id) const {
    auto it = _pending.find(id);
    if (it == _pending.end()) return std::nullopt;
    return it->second.fireAtMs;
}

void DesktopNotifications::dropSound(int id) {
    auto it = _soundIds.find(id);
    if (it == _soundIds.end()) return;
    _sound.removeSound(it->second);
    _soundIds.erase(it);
}

// Waits in slices of at most CHECK_INTERVAL_MS: a notification due in 150 s is checked after 60,
// 120 and 150 s. An overdue one gets a wait of 0 and still goes through the timer, so schedule()
// does not show anything itself.
void DesktopNotifications::arm(int id) {
    auto it = _pending.find(id);
    if (it == _pending.end()) return;
    const std::int64_t wait =
        std::clamp<std::int64_t>(it->second.fireAtMs - _clock.epochMs(), 0, CHECK_INTERVAL_MS);
    it->second.timer = ScopedTimer(_timers, _timers.setTimeout(wait, [this, id] { check(id); }));
}

void DesktopNotifications::check(int id) {
    auto it = _pending.find(id);
    if (it == _pending.end()) return;
    const std::int64_t now = _clock.epochMs();
    const std::int64_t fireAt = it->second.fireAtMs;
    if (now < fireAt) {
        arm(id);
        return;
    }
    // Copied, because an observer called from present() may erase the entry that holds it.
    const LocalNotification record = it->second.record;
    std::weak_ptr<int> alive = _alive;
    // The limit is inclusive: with the default of 900000 ms, a notification exactly 15 minutes
    // late is still shown.
    if (now - fireAt <= _options.lateLimitMs) {
        present(id, record);
    } else {
        log::debug("notifications: {} was due {} s ago and is not shown this late", id,
                   (now - fireAt) / 1000);
    }
    // A shown notice's observer may have cancelled or replaced it, or dropped this plug-in.
    if (alive.expired()) return;
    it = _pending.find(id);
    // A different fire time means the id was scheduled again meanwhile; that new entry has its own
    // timer and must be neither moved nor erased.
    if (it == _pending.end() || it->second.fireAtMs != fireAt) return;
    if (record.repeat == RepeatInterval::Daily) {
        // Counts from now, not from the missed time, so skipped days do not fire one after
        // another: due Monday 08:00 and found Wednesday 09:00, it is next due Thursday 08:00.
        it->second.fireAtMs = DailyRepeat::nextAfter(_clock, fireAt, now);
        arm(id);
    } else {
        _pending.erase(it);
    }
}

void DesktopNotifications::present(int id, const LocalNotification& record) {
    auto sound = _soundIds.find(id);
    const bool appSounds = record.playSound && sound != _soundIds.end();
    Presentation p;
    p.id = id;
    p.title = record.title;
    p.body = record.body;
    p.iconPath = _options.iconPath;
    p.actionLabel = _options.actionLabel;
    if (record.playSound && !appSounds) p.soundFile = serviceSoundFile(record.sound);
    // Exactly one side makes the sound. If the sound manager took the file, the service is told to
    // be silent and the app plays it below; otherwise the service gets the file.
    p.silent = !record.playSound || appSounds;

    std::weak_ptr<int> alive = _alive;
    const std::string ticker = record.tickerText;
    INotificationPresenter::Handlers handlers;
    // Raising the window runs the app's callback, which may destroy this object, hence the second
    // check before _notices is used.
    handlers.activated = [this, alive, id, ticker](const std::string&) {
        if (alive.expired()) return;
        if (_options.bringToFront) _options.bringToFront();
        if (alive.expired()) return;
        _notices.selected.dispatch(NotificationNotice{NotificationNotice::SELECTED, id, ticker});
    };
    handlers.closed = [this, alive, id](int reason) {
        if (alive.expired()) return;
        // Erased before the notice goes out, so an observer that calls cancel() does not ask the
        // presenter to close it again.
        _onScreen.erase(id);
        _notices.general.dispatch(
            NotificationNotice{NotificationNotice::CLOSED, id, "reason " + std::to_string(reason)});
    };
    // A failure ends here with no sound, no shown notice and no entry in _onScreen. check() still
    // treats the notification as fired: a one-off is dropped and a daily one moves on.
    try {
        _options.presenter->show(p, std::move(handlers));
    } catch (const NotificationError& e) {
        log::warn("notifications: {} could not be shown: {}", id, e.what());
        return;
    }
    _onScreen.insert(id);
    startPumping();
    if (appSounds) _sound.play(sound->second);
    // Kept last, since an observer may destroy this object and no member may be used afterwards.
    _notices.shown.dispatch(NotificationNotice{NotificationNotice::SHOWN, id, ticker});
}

// A pump already waiting is left alone, so after a calm spell the brisk rate begins once that
// wait, at most a second, has run out.
void DesktopNotifications::startPumping() {
    _lastShownMs = _clock.monotonicMs();
    if (!_pumpTimer.pending()) pumpLater();
}

// Ten seconds after the last notification appeared the next pump comes in 250 ms, after forty
// seconds in 1000 ms. The monotonic clock keeps wall clock changes out of this.
void DesktopNotifications::pumpLater() {
    const bool brisk = _clock.monotonicMs() - _lastShownMs < PUMP_BRISK_FOR_MS;
    _pumpTimer = ScopedTimer(
        _timers, _timers.setTimeout(brisk ? PUMP_INTERVAL_MS : PUMP_CALM_INTERVAL_MS, [this] {
            std::weak_ptr<int> alive = _alive;
            _options.presenter->pump();
            // The chain ends when no replies are awaited; the next present() starts it again.
            if (!alive.expired() && _options.presenter->awaitingReplies()) pumpLater();
        }));
}

void DesktopNotifications::afterSystemdChange() {
    // Restarted on every change: systemd hears of the state once it has settled.
    _systemdTimer = ScopedTimer(
        _timers, _timers.setTimeout(_options.systemdDelayMs, [this] { syncSystemd(); }));
}

// Reached from the delay timer, the destructor and outside callers. Cancelling the timer first
// spares a second run after a direct call, and with no change waiting systemd is not contacted.
void DesktopNotifications::syncSystemd() {
    _systemdTimer.cancel();
    if (_options.systemd && _options.systemd->pending()) _options.systemd->sync();
}

}  // namespace rt
