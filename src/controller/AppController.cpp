/*
 * Turns the app's events into screens, changes of the models and stored settings. Handlers look up
 * the models when they run, change them and dispatch tracking events; the lists then announce
 * their changes, and onWorryListUpdated saves them. Start-up runs in stages: startUp shows the
 * splash and begins reading the stored lists, onStartUpComplete restores the period and waits for
 * that reading, and finishStartUp fills the lists before it shows the intro. A reset ends this
 * controller and starts a new one on the same dispatcher.
 */
#include "src/controller/AppController.h"

#include <cmath>
#include <optional>
#include <tuple>

#include "runtime/Runtime.h"
#include "runtime/store/Storage.h"
#include "runtime/util/Log.h"
#include "src/controller/NavigationController.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/model/Frettle.h"
#include "src/model/Settings.h"
#include "src/model/WorryAction.h"
#include "src/model/WorryList.h"
#include "src/model/WorryStatus.h"
#include "src/toolkit/util/SharedObjUtil.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/ViewRegistry.h"

namespace frettle {

// The screens, by type. Declared, not included: a screen is found by its type alone, and one
// not built yet is simply absent from the registry until its class is filed there.
class AddActionView;
class AddWorryView;
class AboutView;
class CreditsView;
class ForceSetTimeView;
class HelpView;
class HistoryView;
class HomeView;
class IntroView;
class MyWorriesOnboardingView;
class ReviewView;
class SetFrettleView;
class SettingsView;
class StartUpView;

using WorryActionPtr = std::shared_ptr<WorryAction>;

AppController::AppController(DispatcherPtr dispatcher) : AppComponent(std::move(dispatcher)) {
    registerController(ControllerList::APP);
    listen(AppEvent::START_UP_COMPLETE, &AppController::onStartUpComplete);
    listen(AppEvent::NAV_HOME, &AppController::onNavHome);
    listen(AppEvent::NAV_ABOUT, &AppController::onNavAbout);
    listen(AppEvent::NAV_SET_TIME, &AppController::onNavSetTime);
    listen(AppEvent::NAV_HISTORY, &AppController::onNavHistory);
    listen(AppEvent::NAV_SETTINGS, &AppController::onNavSettings);
    listen(AppEvent::NAV_HELP, &AppController::onNavHelp);
    listen(AppEvent::NAV_CREDITS, &AppController::onNavCredits);
    listen(AppEvent::NAV_ADD_WORRY, &AppController::onNavAddWorry);
    listen(AppEvent::NAV_MY_WORRIES_ONBOARDING, &AppController::onNavMyWorriesOnboarding);
    listen(AppEvent::NAV_ADD_ACTION, &AppController::onNavAddAction);
    listen(AppEvent::NAV_CLOSE_VIEW, &AppController::onNavCloseView);
    listen(AppEvent::NAV_REVIEW, &AppController::onNavReview);
    listen(AppEvent::ADD_WORRY, &AppController::onAddWorry);
    listen(AppEvent::REMOVE_WORRY, &AppController::onRemoveWorry);
    listen(AppEvent::RESTORE_WORRY, &AppController::onRestoreWorry);
    listen(AppEvent::ADD_ACTION, &AppController::onAddAction);
    listen(AppEvent::SET_FRETTLE, &AppController::onSetFrettle);
    listen(AppEvent::UPDATE_WORRY, &AppController::onUpdateWorry);
    listen(AppEvent::ARCHIVE_WORRY, &AppController::onArchiveWorry);
    listen(AppEvent::START_FRETTLE, &AppController::onStartFrettle);
    listen(AppEvent::WORRY_LIST_UPDATED, &AppController::onWorryListUpdated);
    // A change within one worry saves its list in the same way as a change of the list itself.
    listen(AppEvent::WORRY_UPDATED, &AppController::onWorryListUpdated);
    listen(AppEvent::FRETTLE_HELP_VIEWED, &AppController::onFrettleHelpViewed);
    listen(AppEvent::RESET, &AppController::onReset);
    listen(AppEvent::INCREMENT_WORRY_COUNT, &AppController::onIncrementWorryCount);
}

// A controller that onReset has already released is not released twice. The qualified call names
// the version that runs, as no override of a derived class can be reached from here.
AppController::~AppController() {
    if (!released()) AppController::release();
}

// Each connection is kept beside its event type, so release can drop them all and
// onStartUpComplete can find and drop its own. The handler uses this controller directly and so
// must not outlast it.
void AppController::listen(const std::string& type,
                           void (AppController::*handler)(const AppEvent&)) {
    _listeners.emplace_back(type, dispatcher()->connect(type, [this, handler](rt::Event& e) {
        (this->*handler)(e.as<AppEvent>());
    }));
}

// The listeners go first, so that no event reaches a controller being taken apart. The frame hook
// goes before the task it asks about, and the base class comes last.
void AppController::release() {
    _listeners.clear();
    stopWaitingForStoredLists();
    // Waits for a read still running: it touches only what it was given.
    _storedListsTask.reset();
    _storedLists.reset();
    AppComponent::release();
}

// The models and the navigation are looked up afresh at each call and may be absent, so callers
// test for null.
WorryList* AppController::activeList() const { return modelAs<WorryList>(ModelList::WORRY_LIST); }
WorryList* AppController::archivedList() const {
    return modelAs<WorryList>(ModelList::ARCHIVED_WORRIES);
}
Frettle* AppController::frettle() const { return modelAs<Frettle>(ModelList::FRETTLE); }
Settings* AppController::settings() const { return modelAs<Settings>(ModelList::SETTINGS); }
NavigationController* AppController::navigation() const {
    return controllerAs<NavigationController>(ControllerList::ROOT_NAV);
}

// A screen type without a registered class, or a missing navigation, is logged and leaves the
// current screen as it is; the caller is not told.
template <class Screen>
void AppController::present(const std::string& mode, std::shared_ptr<const EventData> data) {
    auto* nav = navigation();
    auto cls = ViewRegistry::find<Screen>();
    if (!nav || !cls) {
        rt::log::error("AppController cannot present {}: {}", screenName<Screen>(),
                       nav ? "no such screen is registered" : "navigation does not exist");
        return;
    }
    nav->presentView(*cls, mode, std::move(data));
}

// The splash is presented before the reading starts, so it is already there while the lists are
// read beside it.
void AppController::startUp() {
    present<StartUpView>(PresentMode::REPLACE);
    startReadingStoredLists(true);
}

// What the read beside the splash was given and what it made, per list.
struct AppController::StoredListsRead {
    // After run at most one of read and error is set. Neither is set when no text was stored or
    // when the text has no "worries" member, and the list then stays as it was.
    struct One {
        std::string key;
        WorryList* list = nullptr;
        rt::JoinedTextPtr text;
        std::optional<WorryList::Read> read;
        std::optional<std::string> error;  // why the text could not be read
    };
    std::vector<One> lists;
    // Set when the texts are to be read from the store first (beside the app's thread).
    rt::LocalStore* store = nullptr;
    // Kept after the reading so that finishStartUp can pass the texts on to Settings.
    std::optional<Settings::StoredLists> texts;

    // Runs on a task or directly in the caller. It leaves its results in this object and does not
    // touch the lists or Settings; finishStartUp passes them on once the task has ended.
    void run() {
        if (store) {
            texts = Settings::readStoredLists(*store);
            for (One& one : lists)
                one.text = one.key == Settings::WORRIES ? texts->worries : texts->history;
        }
        for (One& one : lists) {
            if (!one.text) continue;
            try {
                // Without pieces the head is the whole text, and no joined copy has to be made.
                if (one.text->pieces.empty()) {
                    one.read = WorryList::read(one.text->head);
                } else {
                    one.read = WorryList::read(one.text->join());
                }
            } catch (const std::exception& e) {
                // Damaged, or too large to read now: either way it is kept aside before a save
                // replaces it.
                one.error = e.what();
            }
        }
    }
};

// There are three ways to read. If Settings has not read its lists and offers their store, a task
// both fetches and parses the texts. If Settings supplies the texts, a task only parses them.
// Without a current storage, or when beside is false, the parsing happens before this call
// returns.
void AppController::startReadingStoredLists(bool beside) {
    // Set even when there turns out to be nothing to read, so that onStartUpComplete does not
    // begin a second time.
    _storedListsStarted = true;
    Settings* s = settings();
    if (!s) return;
    auto read = std::make_shared<StoredListsRead>();
    for (auto [key, list] :
         {std::pair{Settings::WORRIES, activeList()}, std::pair{Settings::HISTORY, archivedList()}})
        if (list) read->lists.push_back({key, list, nullptr, std::nullopt, std::nullopt});
    if (read->lists.empty()) return;
    _storedLists = read;
    rt::LocalStore* store = beside && !s->listsRead() ? s->listStore() : nullptr;
    if (store) {
        // Megabytes with many worries: read from the store and checked beside the splash.
        read->store = store;
        // The task shares ownership of the read, so its data stays alive even if the controller
        // lets go of it first.
        _storedListsTask = rt::Storage::current().startTask([read] { read->run(); });
        return;
    }
    for (auto& one : read->lists)
        one.text = one.key == Settings::WORRIES ? s->worriesText() : s->historyText();
    if (beside && rt::Storage::hasCurrent())
        _storedListsTask = rt::Storage::current().startTask([read] { read->run(); });
    else
        read->run();
}

// Navigation requests ------------------------------------------------------------------------

void AppController::onNavHome(const AppEvent&) {
    // Negative hours mean that no period is set.
    Time start = frettle() ? frettle()->getFrettle() : Time{};
    if (start.hours < 0) {
        // The prompt to set a period is no home screen: the menu stays away.
        present<ForceSetTimeView>(PresentMode::REPLACE);
        return;
    }
    present<HomeView>(PresentMode::REPLACE, std::make_shared<const EventData>(EventData{
                                                {"frettle", start}, {"frettleSet", true}}));
    // The menu button shows from the first visit of the home screen on.
    if (auto* menu = dynamic_cast<IAppView*>(getView(ViewList::MENU))) {
        if (!menu->view()->visible()) menu->view()->setVisible(true);
    }
}

void AppController::onNavAbout(const AppEvent&) { present<AboutView>(PresentMode::REPLACE); }
void AppController::onNavHelp(const AppEvent&) { present<HelpView>(PresentMode::REPLACE); }
void AppController::onNavCredits(const AppEvent&) { present<CreditsView>(PresentMode::REPLACE); }
void AppController::onNavSettings(const AppEvent&) { present<SettingsView>(PresentMode::REPLACE); }

// The screen opens with the current period and length, or with the default length when there is no
// model.
void AppController::onNavSetTime(const AppEvent&) {
    auto* model = frettle();
    Time start = model ? model->getFrettle() : Time{};
    int duration =
        model ? static_cast<int>(model->duration()) : static_cast<int>(Frettle::DEFAULT_DURATION);
    present<SetFrettleView>(PresentMode::REPLACE, std::make_shared<const EventData>(EventData{
                                                      {"frettle", start}, {"duration", duration}}));
}

void AppController::onNavHistory(const AppEvent&) {
    auto* archived = archivedList();
    WorryList::Worries worries = archived ? archived->getWorries() : WorryList::Worries{};
    present<HistoryView>(PresentMode::REPLACE,
                         std::make_shared<const EventData>(EventData{{"worries", worries}}));
}

void AppController::onNavAddWorry(const AppEvent&) {
    present<AddWorryView>(PresentMode::REPLACE,
                          std::make_shared<const EventData>(EventData{{"worry", Worry::create()}}));
}

void AppController::onNavAddAction(const AppEvent& e) {
    WorryPtr worry = e.requireData().get<WorryPtr>("worry");
    present<AddActionView>(PresentMode::MODAL,
                           std::make_shared<const EventData>(EventData{
                               {"worry", worry}, {"action", std::make_shared<WorryAction>()}}));
}

// Shown only from the second open worry on, and only until its help has been marked as viewed.
void AppController::onNavMyWorriesOnboarding(const AppEvent&) {
    auto* active = activeList();
    auto* s = settings();
    if (!active || !s) return;
    if (active->size() > 1 && !s->myWorriesHelpViewed())
        present<MyWorriesOnboardingView>(PresentMode::MODAL, std::make_shared<const EventData>());
}

void AppController::onNavCloseView(const AppEvent& e) {
    if (auto* nav = navigation()) nav->closeView(e.requireData().get<IAppView*>("view"));
}

void AppController::onNavReview(const AppEvent&) {
    auto* active = activeList();
    WorryList::Worries worries = active ? active->getWorries() : WorryList::Worries{};
    present<ReviewView>(PresentMode::REPLACE,
                        std::make_shared<const EventData>(EventData{{"worries", worries}}));
}

// End of the splash --------------------------------------------------------------------------

void AppController::onStartUpComplete(const AppEvent&) {
    // Erasing makes the iterator invalid, so the loop has to end right after it.
    for (auto it = _listeners.begin(); it != _listeners.end(); ++it) {
        if (it->first != AppEvent::START_UP_COMPLETE) continue;
        _listeners.erase(it);  // heard once
        break;
    }
    rt::log::debug("AppController.onStartUpComplete()");
    Settings* s = settings();
    // The period is restored before the lists, so the model holds it by the time
    // STORED_DATA_RESTORED is dispatched.
    if (s && s->frettle().hours > -1) {
        int duration = s->worryDuration();
        // A damaged length (negative, or longer than any period) restores as the default.
        if (duration < 0 || duration > LONGEST_STORED_DURATION) {
            rt::log::warn("Stored period length {} s is out of range; using {} s", duration,
                          Frettle::DEFAULT_DURATION);
            duration = static_cast<int>(Frettle::DEFAULT_DURATION);
        }
        rt::log::debug("Frettle found in settings: {} {}", s->frettle().toString(), duration);
        if (auto* model = frettle())
            model->setFrettle(s->frettle(), static_cast<unsigned>(duration));
    }
    // Without a splash (no startUp) the lists are read here, as the splash ends.
    if (!_storedListsStarted) startReadingStoredLists(false);
    // With no task, a finished one, or no runtime to supply frames, start-up ends here and now; in
    // the last case finishStartUp blocks until the task is done.
    if (!_storedListsTask || _storedListsTask->done() || !rt::Runtime::hasCurrent()) {
        finishStartUp();
        return;
    }
    // The splash stays, animating, until the lists are read: checked at every frame.
    _runtime = &rt::Runtime::current();
    // The hook tests this token before it touches a member, because it may be called after the
    // controller has gone.
    std::weak_ptr<const int> alive = _alive;
    // Returning true keeps the hook for the next frame. It returns false once the lists are taken
    // over, or when nothing is left to wait for.
    _waitHook = _runtime->addFrameHook([this, alive](double) {
        if (alive.expired() || !_storedListsTask) return false;
        if (!_storedListsTask->done()) return true;
        finishStartUp();
        return false;
    });
    _runtime->requestFrame();
}

void AppController::stopWaitingForStoredLists() {
    // The hook's number belongs to the runtime that gave it. That runtime may have been replaced
    // since, so its address is only compared before it is used.
    if (_waitHook && rt::Runtime::hasCurrent() && &rt::Runtime::current() == _runtime)
        _runtime->removeFrameHook(_waitHook);
    _waitHook = 0;
}

// The order matters: the task must have ended before its results are read, and the lists must be
// filled before STORED_DATA_RESTORED tells listeners so and the intro replaces the splash.
void AppController::finishStartUp() {
    stopWaitingForStoredLists();
    if (_storedListsTask) _storedListsTask->wait();
    if (_storedListsTask && _storedListsTask->error()) {
        // Out of memory, say: the lists start empty and their texts stay stored as they are.
        try {
            std::rethrow_exception(_storedListsTask->error());
        } catch (const std::exception& e) {
            rt::log::error("Stored lists could not be read: {}", e.what());
        } catch (...) {
            rt::log::error("Stored lists could not be read");
        }
    }
    _storedListsTask.reset();
    // Moving the read out leaves nothing to adopt a second time. An empty one takes the place of a
    // missing one, so the steps below still run and the app still reaches the intro.
    std::shared_ptr<StoredListsRead> read = std::move(_storedLists);
    if (!read) read = std::make_shared<StoredListsRead>();
    Settings* s = settings();
    if (read->texts && s) s->takeStoredLists(std::move(*read->texts));
    for (auto& one : read->lists) {
        // The list may have gone while the read ran.
        if (one.list != (one.key == Settings::WORRIES ? activeList() : archivedList())) continue;
        if (one.read)
            one.list->adopt(std::move(*one.read));
        else if (one.error)
            keepDamagedListAside(one.key, *one.error);
        else
            rt::log::debug("Stored {} has no \"worries\" member; the list stays as it was",
                           one.key);
    }
    AppEvent restored(AppEvent::STORED_DATA_RESTORED, nullptr, this);
    dispatcher()->dispatchEvent(restored);
    present<IntroView>(PresentMode::REPLACE);
}

// Called when a stored text could not be read. A copy that fails is only logged, so start-up goes
// on.
void AppController::keepDamagedListAside(const std::string& key, const std::string& why) {
    rt::log::error("Stored {} could not be read ({}); it is kept aside and the list starts empty",
                   key, why);
    // Copied once however often the app starts with it. Until the copy is made the store writes
    // nothing over it, so the list saves as usual.
    try {
        SharedObjUtil::keepAside(Settings::STORE_NAME, key, "not a worry list",
                                 Settings::LOCAL_PATH);
    } catch (const std::exception& e) {
        rt::log::error("Could not copy the damaged {} aside yet ({}); it goes aside before "
                       "anything replaces it",
                       key, e.what());
    }
}

// Data requests ------------------------------------------------------------------------------

void AppController::onAddWorry(const AppEvent& e) {
    if (auto* list = activeList()) list->add(e.requireData().get<WorryPtr>("worry"));
}

// Removal has two stages: an open worry becomes scrunched and moves to the history, and removing
// it again from there deletes it. A worry in neither list is ignored.
void AppController::onRemoveWorry(const AppEvent& e) {
    WorryPtr worry = e.requireData().get<WorryPtr>("worry");
    WorryList* active = activeList();
    WorryList* archived = archivedList();
    if (!worry || !active || !archived) return;
    if (active->has(*worry)) {
        worry->setStatus(WorryStatus::SCRUNCHED);
        worry->timeStampStatusChange();
        // Stored in the history before it leaves the open list: stopped between the two writes,
        // the app keeps the worry twice rather than losing it.
        if (!archived->has(*worry)) archived->add(worry);
        active->remove(*worry);
        // Taken after the new time stamp, so it covers the time up to this removal. If it is not a
        // number, DAYS and HOURS are left out of the tracking event.
        auto delta = worry->getTimeDeltaStatus();
        TrackingParams params{{"WORRY_ID", worry->id().value_or("")}};
        if (delta && delta->isNumber()) {
            params["DAYS"] = static_cast<std::int64_t>(delta->days);
            params["HOURS"] = static_cast<std::int64_t>(delta->hours);
        }
        dispatcher()->dispatchEvent(
            TrackingEvent::flurryEvent(FlurryTrackingId::FLICK_WORRY, params));
    } else if (archived->has(*worry)) {
        archived->remove(*worry);
    }
}

// Puts a worry into the history, whichever list it came from, unless either list already has it.
void AppController::onRestoreWorry(const AppEvent& e) {
    const EventData& data = e.requireData();
    WorryPtr worry = data.get<WorryPtr>("worry");
    WorryList* active = activeList();
    WorryList* archived = archivedList();
    if (!worry || !active || !archived) return;
    if (active->has(*worry) || archived->has(*worry)) {
        rt::log::debug("AppController: worry {} is stored already; not restored",
                       worry->id().value_or("without an id"));
        return;
    }
    // A missing, negative or NaN index puts the worry first, and a fraction is cut off: -1 gives 0
    // and 2.7 gives 2.
    double index = data.has("index") ? data.number("index") : 0;
    // The list keeps its own copy: the sender's stays as it was.
    archived->insert(worry->clone(), index > 0 ? static_cast<std::size_t>(index) : 0);
}

void AppController::onAddAction(const AppEvent& e) {
    const EventData& data = e.requireData();
    WorryPtr worry = data.get<WorryPtr>("worry");
    auto action = data.get<WorryActionPtr>("action");
    if (!worry || !action) return;
    // Added before the tracking parameters are built, so ACTION_COUNT includes the new action.
    worry->addAction(*action);
    TrackingParams params{{"WORRY_ID", worry->id().value_or("")},
                          {"ACTION_COUNT", static_cast<std::int64_t>(worry->actions().size())}};
    dispatcher()->dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::ADD_ACTION, params));
    // The list is told only when it holds the worry; an action on a worry not yet added changes
    // just that object.
    if (auto* list = activeList(); list && list->has(*worry)) list->updateWorry(*worry);
}

void AppController::onSetFrettle(const AppEvent& e) {
    const EventData& data = e.requireData();
    Time start = data.get<Time>("frettle");
    int duration = 0;
    if (data.has("duration")) {
        double d = 0;
        try {
            d = data.number("duration");
        } catch (const EventDataError&) {
            d = 0;
        }
        // Only a whole number of seconds from zero up is taken: 900 stays 900, while 90.5, -60 and
        // a value that is no number become 0.
        duration = std::isfinite(d) && d == std::floor(d) && d >= 0 ? static_cast<int>(d) : 0;
    }
    Frettle* model = frettle();
    if (model) {
        // Clearing the flag lets onStartFrettle start the new period even if the old one had
        // already started.
        model->setFrettleStarted(false);
        model->setFrettle(start, static_cast<unsigned>(duration));
    }
    if (Settings* s = settings()) {
        s->setFrettle(start);
        s->setWorryDuration(duration);
    }
    // Rounded to the nearest minute for tracking only: 900 s gives "15MIN" and 90 s, or 1.5
    // minutes, gives "2MIN". Settings keep the seconds.
    long minutes = std::lround(duration / 60.0);
    TrackingParams params{{"TIME_SET", start.formatString()},
                          {"DURATION", std::to_string(minutes) + "MIN"}};
    dispatcher()->dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::SET_FRETTLE, params));
    CustomDimensions dims = {
        {CustomDimensionIndex::FRETTLE_START, start.formatHours24() + start.formatMinutes()},
        {CustomDimensionIndex::FRETTLE_DURATION, static_cast<std::int64_t>(minutes)},
    };
    dispatcher()->dispatchEvent(TrackingEvent::gaEvent({.category = GATrackingId::SET_FRETTLE,
                                                        .action = std::string("Tapped"),
                                                        .label = std::string("OK")},
                                                       dims));
}

// Both lists are asked, so a worry can be updated wherever it is held; one that is in neither is
// ignored.
void AppController::onUpdateWorry(const AppEvent& e) {
    WorryPtr worry = e.requireData().get<WorryPtr>("worry");
    if (!worry) return;
    for (WorryList* list : {activeList(), archivedList()})
        if (list && list->has(*worry)) list->updateWorry(*worry);
}

// Sets no status and no time stamp, unlike onRemoveWorry, so the worry enters the history as the
// sender left it.
void AppController::onArchiveWorry(const AppEvent& e) {
    WorryPtr worry = e.requireData().get<WorryPtr>("worry");
    WorryList* active = activeList();
    WorryList* archived = archivedList();
    if (!worry || !active || !archived) return;
    if (archived->has(*worry)) {
        rt::log::debug("AppController: worry {} is already archived; nothing to do",
                       worry->id().value_or("without an id"));
        return;
    }
    active->remove(*worry);
    archived->add(worry);
}

// The event carries just an id, and the count is raised on the object in the active list. An
// unknown id changes nothing.
void AppController::onIncrementWorryCount(const AppEvent& e) {
    WorryList* active = activeList();
    if (!active) return;
    const std::string id = e.requireData().text("worryId");
    WorryPtr stored;
    for (const WorryPtr& w : active->worries())
        if (w->id() == id) stored = w;
    if (!stored) return;
    stored->setWorryCount(stored->worryCount() + 1);
    // Sent as an ordinary update, so onUpdateWorry passes it to the list and the saving follows
    // the usual path.
    AppEvent update(AppEvent::UPDATE_WORRY, EventData{{"worry", stored}}, this);
    dispatcher()->dispatchEvent(update);
}

void AppController::onStartFrettle(const AppEvent&) {
    Frettle* model = frettle();
    // A period already under way is not started again, so its timed tracking event begins once
    // until onSetFrettle or onReset clears the flag.
    if (!model || model->frettleStarted()) return;
    model->startFrettle();
    dispatcher()->dispatchEvent(TrackingEvent::flurryStartTimed(FlurryTrackingId::FRETTLE));
}

void AppController::onFrettleHelpViewed(const AppEvent&) {
    if (Settings* s = settings(); s && !s->frettleHelpViewed()) s->setFrettleHelpViewed(true);
}

// The sender of the event tells which list to save; an event from any other component is ignored.
void AppController::onWorryListUpdated(const AppEvent& e) {
    auto* list = dynamic_cast<WorryList*>(e.appComponent());
    if (list) save(*list);
}

// The list is recognised by its address, so one that is neither of the two registered lists is not
// stored.
void AppController::save(const WorryList& list) {
    Settings* s = settings();
    if (!s) return;
    // The worries' kept texts, shared: the store's writer joins them, not this frame.
    if (&list == activeList())
        s->setWorriesText(list.storedText());
    else if (&list == archivedList())
        s->setHistoryText(list.storedText());
}

void AppController::onReset(const AppEvent&) {
    // The lists and the period in memory go too: otherwise the next save would bring back
    // what the reset cleared.
    for (WorryList* list : {activeList(), archivedList()}) {
        if (!list) continue;
        for (const auto& w : list->getWorries()) list->remove(*w);
    }
    if (Frettle* model = frettle()) {
        model->setFrettleStarted(false);
        model->setFrettle(Time{}, Frettle::DEFAULT_DURATION);
    }
    // Cleared after the models, so that a save caused by the removals above cannot follow it.
    if (Settings* s = settings()) s->clearAll();
    // Copied out because release takes this controller apart and the callback may drop its last
    // owner; from there on only local variables are used.
    DispatcherPtr d = dispatcher();
    Replaced onReplaced = _onReplaced;
    // The old listeners have to be gone before the new controller connects its own, or both would
    // answer the same events.
    release();
    auto next = std::make_shared<AppController>(d);
    next->setOnReplaced(onReplaced);
    if (onReplaced) onReplaced(next);
    // Started after the callback, so the owner already holds the new controller when its splash is
    // presented.
    next->startUp();
}

}  // namespace frettle
