/*
 * Carries out add and import requests that arrive over a socket, using the lists of the running
 * app. A request waits in _early until the lists are loaded, is then handled, and on success moves
 * to _unsettled until the store has finished writing; only then does the sender hear that it
 * worked. Failures are answered at once. pump() drives these steps, and a timer calls it again for
 * as long as something waits. Handling a request dispatches app events whose listeners may release
 * this component, so the loops check released() as they go.
 */
#include "src/controller/HandOverReceiver.h"

#include <nlohmann/json.hpp>

#include "runtime/Runtime.h"
#include "runtime/store/Storage.h"
#include "runtime/store/StoreError.h"
#include "runtime/util/Log.h"
#include "src/cli/Add.h"
#include "src/cli/HandOver.h"
#include "src/cli/Import.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/model/Frettle.h"
#include "src/model/Settings.h"
#include "src/model/WorryList.h"
#include "src/toolkit/util/DateUtil.h"
#include "src/tracking/FlurryTrackingId.h"

namespace frettle {

HandOverReceiver::HandOverReceiver(DispatcherPtr dispatcher,
                                   std::unique_ptr<rt::HandOverSocket> socket)
    : AppComponent(std::move(dispatcher)), _socket(std::move(socket)) {
    // The lists are read when the splash ends; a worry added before that would be replaced.
    // Heard before the controller loads them: requests go on at the next pump.
    _startUp = AppComponent::dispatcher()->connect(AppEvent::START_UP_COMPLETE, [this](rt::Event&) {
        _listsLoaded = true;
        keepPolling();
    });
}

HandOverReceiver::~HandOverReceiver() {
    // The qualified name states which release() runs, as a destructor does not dispatch to a
    // derived class. The check avoids a second release.
    if (!released()) HandOverReceiver::release();
}

void HandOverReceiver::release() {
    // New work is cut off first: no start-up event, timer or socket can add a request while the
    // waiting ones are answered.
    _startUp.disconnect();
    _poll.cancel();
    if (_socket) _socket->release();
    for (auto& r : _early) r->reply(cli::errorAnswer("the app closed before it could take this"));
    // Closing: the store's writer is waited for now rather than by the store's own end.
    if (!_unsettled.empty() && rt::Storage::hasCurrent()) {
        std::string problem;
        try {
            // Blocks until the writer is done, so that the replies below can say whether the
            // changes were stored. A StoreError becomes the reply's text and does not stop the
            // release.
            rt::Storage::current().local(Settings::STORE_NAME, Settings::LOCAL_PATH).drain();
        } catch (const rt::StoreError& e) {
            problem = std::string("the app closed before it could store this: ") + e.what();
        }
        for (auto& u : _unsettled)
            u.request->reply(problem.empty() ? cli::okAnswer(u.message)
                                             : cli::errorAnswer(problem));
    }
    for (auto& u : _unsettled)
        u.request->reply(cli::errorAnswer("the app closed before its store had this on disk"));
    _early.clear();
    _unsettled.clear();
    _socket.reset();
    AppComponent::release();
}

// Collects new requests even before the lists are loaded, so they queue in order of arrival.
// Settled answers come after the handling, so a request whose write is already finished is
// answered in the same pass.
void HandOverReceiver::pump() {
    if (released() || !_socket) return;
    for (auto& r : _socket->take()) _early.push_back(std::move(r));
    if (_listsLoaded) {
        // The queue is moved to a local first, because a listener reached through handle() may
        // call release(), which clears _early and would break a loop running over it. After a
        // release, nothing more of this object is used.
        auto ready = std::move(_early);
        _early.clear();
        for (auto& r : ready) {
            handle(std::move(r));
            if (released()) return;
        }
    }
    answerSettled();
    keepPolling();
}

// Arms a single one-shot timer, and only while a request waits. It can be called at any time: a
// pending timer is kept, and an empty queue cancels it. Each pump() ends here, which makes the
// one-shot timer repeat.
void HandOverReceiver::keepPolling() {
    if (released() || waiting() == 0) {
        _poll.cancel();
        return;
    }
    if (_poll.pending() || !rt::Runtime::hasCurrent()) return;
    auto& timers = rt::Runtime::current().timers();
    _poll = rt::ScopedTimer(timers, timers.setTimeout(WAIT_POLL_MS, [this] { pump(); }));
}

void HandOverReceiver::handle(rt::HandOverRequestPtr request) {
    // With exceptions turned off, unreadable text gives a discarded value. That is not an object,
    // so it ends in the same refusal as a missing verb.
    nlohmann::json body = nlohmann::json::parse(request->text(), nullptr, false);
    const auto* verb = body.is_object() && body.contains("verb") ? &body["verb"] : nullptr;
    if (!verb || !verb->is_string()) {
        rt::log::debug("HandOverReceiver: a request that is not one was refused");
        request->reply(cli::errorAnswer("the request cannot be read"));
        return;
    }
    try {
        std::string message;
        if (*verb == "add" && body.contains("text") && body["text"].is_string()) {
            message = add(body["text"].get<std::string>());
        } else if (*verb == "import" && body.contains("export")) {
            // Goes back to text because the import reader takes text. Invalid UTF-8 is replaced by
            // the substitute character; the default would throw.
            message = importLists(
                body["export"].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        } else {
            request->reply(cli::errorAnswer("the request cannot be read"));
            return;
        }
        // No reply yet: the change is in memory only, and answerSettled() replies once the store
        // is done.
        _unsettled.push_back({std::move(request), std::move(message)});
    } catch (const cli::CliError& e) {
        // The text of a CliError is meant for the sender and is passed on. Other exceptions go to
        // the log, and the sender gets a general sentence.
        request->reply(cli::errorAnswer(e.what()));
    } catch (const std::exception& e) {
        // A request never ends the app.
        rt::log::warn("HandOverReceiver: a request failed: {}", e.what());
        request->reply(cli::errorAnswer("the app could not carry it out"));
    }
}

// Adds through the event that the app itself listens to, so the list changes in the usual way.
// Returns the message for the sender, or throws CliError.
std::string HandOverReceiver::add(const std::string& text) {
    auto* list = modelAs<WorryList>(ModelList::WORRY_LIST);
    if (!list) throw cli::CliError("the app has no list of worries open");
    WorryPtr worry = cli::newWorry(text, DateUtil::timeStampNow());
    // The add-worry screen's own request and tracking record.
    dispatcher()->dispatchEvent(AppEvent(AppEvent::ADD_WORRY, EventData{{"worry", worry}}, this));
    // The dispatch returns nothing, so the list itself is asked whether a listener added the
    // worry. Tracking is sent only after that.
    if (!list->has(*worry)) throw cli::CliError("the app did not take the worry");
    dispatcher()->dispatchEvent(
        TrackingEvent::flurryEvent(FlurryTrackingId::ADD_WORRY_COMPLETE_SCREEN));
    rt::log::debug("HandOverReceiver: worry {} added; the open list holds {}",
                   worry->id().value_or(""), list->size());
    auto* period = modelAs<Frettle>(ModelList::FRETTLE);
    return cli::savedMessage(period ? period->frettle() : Time{});
}

// Merges on copies of the lists' contents and then replaces only what changed. A bad export throws
// while it is read, with both lists still untouched.
std::string HandOverReceiver::importLists(const std::string& exportText) {
    auto* active = modelAs<WorryList>(ModelList::WORRY_LIST);
    auto* archived = modelAs<WorryList>(ModelList::ARCHIVED_WORRIES);
    if (!active || !archived) throw cli::CliError("the app has no lists of worries open");
    // Checked whole before anything changes.
    cli::ExportedLists imported = cli::readImportText(exportText);
    cli::ImportResult result =
        cli::mergeImported(cli::ExportedLists{active->worries(), archived->worries()}, imported);
    // Each changed list is replaced at once and announced once, as the list announces a change
    // of its own: the controller stores it and the screens rebuild from it. The list a moved
    // worry goes to comes first, as when a worry is archived.
    auto replace = [this](WorryList& list, const std::vector<WorryPtr>& worries) {
        list.fromJSON(cli::listJson(worries));
        list.announceListUpdated();
    };
    // Picks the order of the two replacements. If worries moved only to the active list, the loop
    // runs over false, true: active, then history. In the other cases, including moves both ways,
    // it runs over true, false: history, then active.
    bool activeFirst = result.movedToActive && !result.movedToHistory;
    for (bool history : {!activeFirst, activeFirst}) {
        // Announcing the first list runs listeners that may release this component, so this is
        // checked again before the second.
        if (released()) break;
        if (history && result.historyChanged) replace(*archived, result.merged.history);
        if (!history && result.activeChanged) replace(*active, result.merged.active);
    }
    rt::log::debug("HandOverReceiver: imported; the lists hold {} and {}", active->size(),
                   archived->size());
    return cli::importSummary(result);
}

// Answers all the waiting requests together, since they share one store and so one outcome.
void HandOverReceiver::answerSettled() {
    if (_unsettled.empty()) return;
    if (!rt::Storage::hasCurrent()) {
        for (auto& u : _unsettled) u.request->reply(cli::errorAnswer("the app has no store"));
        _unsettled.clear();
        return;
    }
    auto& store = rt::Storage::current().local(Settings::STORE_NAME, Settings::LOCAL_PATH);
    // A write is still running, so the outcome is open. The requests stay queued and the next
    // pump() asks again.
    if (store.writing()) return;
    std::string problem;
    // Writes that are pending while none is running mean that the store could not finish. The
    // sender gets an error with the reason, although the change stays in the app.
    if (store.hasPendingWrites()) {
        auto why = store.writeProblem();
        problem = "the app has it but cannot store it yet (" +
                  (why ? why->detail : std::string("the store refuses writes")) +
                  "); it keeps trying";
    }
    for (auto& u : _unsettled)
        u.request->reply(problem.empty() ? cli::okAnswer(u.message) : cli::errorAnswer(problem));
    _unsettled.clear();
}

}  // namespace frettle
