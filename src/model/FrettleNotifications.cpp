/*
 * Turns the state of three models into at most one pending platform reminder. Construction, the
 * model events, a write of the switch and the two timers lead to updateEnabled, which reads the
 * models afresh and then either replaces the reminder or cancels it; nothing edits a reminder in
 * place. _pluginWorking, set once by setUpPlugin, gates that path, so after a failed set-up no
 * reminder is scheduled or cancelled. The callbacks hold a bare `this`, which is why release has
 * to drop the connections and timers before the object goes.
 */
#include "src/model/FrettleNotifications.h"

#include <algorithm>
#include <exception>

#include "runtime/Runtime.h"
#include "runtime/notifications/LocalNotifications.h"
#include "runtime/util/Log.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/model/Frettle.h"
#include "src/model/Settings.h"
#include "src/model/Time.h"
#include "src/model/WorryList.h"

namespace frettle {

FrettleNotifications::FrettleNotifications(DispatcherPtr dispatcher,
                                           std::shared_ptr<rt::ILocalNotifications> plugin)
    : AppComponent(std::move(dispatcher)), _clock(rt::Runtime::current().clock()),
      _timers(rt::Runtime::current().timers()),
      _plugin(plugin ? std::move(plugin) : rt::LocalNotifications::current()) {
    registerModel(ModelList::NOTIFICATIONS);
    // The member is asked, not the parameter of the same name, which has already been moved into
    // the base class.
    if (const DispatcherPtr& d = this->dispatcher()) {
        _frettleListener =
            d->connect(AppEvent::FRETTLE_UPDATED, [this](rt::Event&) { updateEnabled(); });
        _listListener = d->connect(AppEvent::WORRY_LIST_UPDATED,
                                   [this](rt::Event& e) { onWorryListUpdated(e); });
        _startUpListener =
            d->connect(AppEvent::START_UP_COMPLETE, [this](rt::Event&) { onStartUpComplete(); });
    }
    // Has to run before updateEnabled, which returns early while _pluginWorking is still false and
    // would leave a launch without its first evaluation.
    setUpPlugin();
    updateEnabled();
}

FrettleNotifications::~FrettleNotifications() {
    if (!released()) FrettleNotifications::release();
}

void FrettleNotifications::release() {
    _frettleListener.disconnect();
    _listListener.disconnect();
    _startUpListener.disconnect();
    _notices.clear();
    _afterStartUp.cancel();
    _selectedCancels.clear();
    // The reminder itself stays with the platform: it outlives the app.
    AppComponent::release();
}

// The notices are connected before registration, so that one raised during
// registerForNotifications is already heard. An exception at any step drops the connections made
// so far and leaves _pluginWorking false.
void FrettleNotifications::setUpPlugin() {
    try {
        _plugin->initialise();
        rt::log::debug("Notifications plug-in {}: supported {}, version {}", _plugin->name(),
                       _plugin->supported(), _plugin->version());
        _notices.push_back(_plugin->shownNotice().connect(&FrettleNotifications::logNotice));
        _notices.push_back(_plugin->selectedNotice().connect(
            [this](const rt::NotificationNotice& n) { onSelected(n); }));
        _notices.push_back(_plugin->generalNotice().connect(&FrettleNotifications::logNotice));
        _plugin->registerForNotifications();
        _pluginWorking = true;
    } catch (const std::exception& e) {
        rt::log::error("ERROR:{}", e.what());
        _notices.clear();
        _pluginWorking = false;
    }
}

void FrettleNotifications::setEnabled(bool) { updateEnabled(); }

bool FrettleNotifications::registered() const { return _pluginWorking && _plugin->registered(); }

void FrettleNotifications::updateEnabled() {
    if (released()) return;
    auto* model = modelAs<Frettle>(ModelList::FRETTLE);
    auto* active = modelAs<WorryList>(ModelList::WORRY_LIST);
    auto* settings = modelAs<Settings>(ModelList::SETTINGS);
    const Time start = model ? model->getFrettle() : Time{};
    // Midnight has hours 0 and counts as a set period, hence the comparison with -1 and not with
    // 0.
    const bool frettleSet = start.hours > -1;
    const bool hasWorries = active && active->size() > 0;
    // Without a settings store the switch has its default, on.
    const bool enabled = !(settings && settings->disableNotifications());
    rt::log::debug("updateEnabled frettleSet: {} hasWorries: {} enabled: {} frettle: {}",
                   frettleSet, hasWorries, enabled, start.toString());
    if (!_pluginWorking) {
        rt::log::debug("Notifications: no working plug-in, so no reminder");
        return;
    }
    if (frettleSet && hasWorries && enabled)
        scheduleReminder();
    else
        cancelAll();
}

// A failure is only logged, so scheduleReminder still goes on to schedule after a cancel that
// threw.
void FrettleNotifications::cancelAll() {
    try {
        _plugin->cancelAll();
    } catch (const std::exception& e) {
        rt::log::error("ERROR:{}", e.what());
    }
}

// Expects updateEnabled to have found a period set: with none, nextStartMs gives 0 and the delay
// would come out as 0. Cancelling first means a changed start time replaces the old reminder and
// does not add a second one.
void FrettleNotifications::scheduleReminder() {
    cancelAll();
    auto* model = modelAs<Frettle>(ModelList::FRETTLE);
    if (!model) return;
    const std::int64_t now = _clock.epochMs();
    // Tomorrow at the same clock time when today's has passed, not 24 hours on.
    const std::int64_t fire = model->nextStartMs(now);
    const rt::LocalNotification reminder =
        reminderFor(model->getFrettle(), delaySeconds(now, fire));
    try {
        _plugin->schedule(REMINDER_ID, reminder);
        rt::log::debug("Notifications: \"{}\" in {} s", reminder.tickerText, reminder.delaySeconds);
    } catch (const std::exception& e) {
        rt::log::error("ERROR:{}", e.what());
    }
}

rt::LocalNotification FrettleNotifications::reminderFor(const Time& start,
                                                        std::int64_t delaySeconds) {
    rt::LocalNotification r;
    r.tickerText = "Frettle " + start.formatString();
    r.title = TITLE;
    r.body = "";
    r.iconType = ICON_TYPE;
    r.badgeCount = 0;
    r.vibrate = true;
    r.playSound = true;
    r.sound = SOUND;
    r.delaySeconds = delaySeconds;
    // Code 4: the period comes every day.
    r.repeat = rt::RepeatInterval::Daily;
    return r;
}

std::int64_t FrettleNotifications::delaySeconds(std::int64_t nowMs, std::int64_t fireMs) {
    const std::int64_t ms = fireMs - nowMs;
    // Adding 999 before the division rounds up, so the reminder does not come before the period
    // starts: 1500 ms gives 2499 / 1000 = 2 s, while an exact 2000 ms stays 2. A moment already
    // past gives 0, not a negative delay.
    return ms <= 0 ? 0 : (ms + 999) / 1000;
}

void FrettleNotifications::onWorryListUpdated(const rt::Event& e) {
    // The archived list's announcements leave the reminder alone.
    auto* app = dynamic_cast<const AppEvent*>(&e);
    // The sender is tested for null first, because an event without a sender would otherwise equal
    // an unregistered WORRY_LIST, which is null as well.
    if (!app || !app->appComponent() || app->appComponent() != getModel(ModelList::WORRY_LIST))
        return;
    updateEnabled();
}

void FrettleNotifications::onStartUpComplete() {
    // The application controller reads the stored period and lists in its own handling of this
    // announcement; once every listener has had it, they are all in.
    _afterStartUp = rt::ScopedTimer(_timers, _timers.setTimeout(0, [this] {
        rt::log::debug("Notifications: re-evaluating with the stored period and lists");
        updateEnabled();
    }));
}

void FrettleNotifications::logNotice(const rt::NotificationNotice& notice) {
    rt::log::debug("Notification notice {} id {} data \"{}\"", notice.type, notice.id, notice.data);
}

void FrettleNotifications::onSelected(const rt::NotificationNotice& notice) {
    logNotice(notice);
    // Timers that have fired are removed before the new one is added, so the vector holds only
    // cancels still to come.
    std::erase_if(_selectedCancels, [](const rt::ScopedTimer& t) { return !t.pending(); });
    // Copied because the timer runs after this call has returned, when the notice passed by
    // reference may be gone.
    const int id = notice.id;
    _selectedCancels.emplace_back(_timers, _timers.setTimeout(SELECTED_CANCEL_DELAY_MS, [this, id] {
        try {
            _plugin->cancel(id);
        } catch (const std::exception& e) {
            rt::log::debug("Notifications: cancelling {} after it was chosen failed: {}", id,
                           e.what());
        }
        // The cancel took the daily reminder with it; the next day's is wanted all the same.
        updateEnabled();
    }));
}

}  // namespace frettle
