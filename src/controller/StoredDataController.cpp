/*
 * Shows the state of saving through a StoreNoticeView, driven by events on the dispatcher.
 * SAVING_PAUSED puts up a banner and starts a repeating timer that asks Settings to write again;
 * SAVING_RESUMED stops the timer and hides the banner. STORED_DATA_RESTORED turns the storage's
 * notices into one message. The static messageFor and bannerFor only build the texts and touch
 * neither the view nor the timer.
 */
#include "src/controller/StoredDataController.h"

#include <cstdlib>

#include "runtime/Runtime.h"
#include "runtime/store/Storage.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/model/Settings.h"
#include "src/view/StoreNoticeView.h"

namespace frettle {

namespace {

// messageFor reports a notice from the store of this name as an unreadable PIN, and one from any
// other store as data kept aside.
const std::string ENCRYPTED_STORE = "encrypted";

// A path as the user knows it: their home folder as "~".
std::string shown(const std::string& path) {
    const char* home = std::getenv("HOME");
    std::string h = home ? home : "";
    // The slash is part of the match, so only whole folder names count: with HOME as /home/ab,
    // /home/ab/data becomes ~/data while /home/abc/data stays as it is. An unset or empty HOME
    // changes nothing.
    if (!h.empty() && path.rfind(h + "/", 0) == 0) return "~" + path.substr(h.size());
    return path;
}

}  // namespace

StoredDataController::StoredDataController(DispatcherPtr dispatcher, rt::DisplayContainerPtr layer)
    : AppComponent(std::move(dispatcher)),
      _view(std::make_unique<StoreNoticeView>(std::move(layer))) {
    registerController(ControllerList::STORED_DATA);
    auto& d = this->dispatcher();
    // Without a dispatcher the view exists but nothing is listened to, and the check for an
    // earlier pause below is skipped too.
    if (!d) return;
    _connections.push_back(
        d->connect(AppEvent::SAVING_PAUSED, [this](rt::Event&) { showPaused(); }));
    _connections.push_back(d->connect(AppEvent::SAVING_RESUMED, [this](rt::Event&) {
        _retry.cancel();
        _view->hideBanner();
    }));
    _connections.push_back(d->connect(AppEvent::STORED_DATA_RESTORED, [this](rt::Event&) {
        if (!rt::Storage::hasCurrent()) return;
        std::string text = messageFor(rt::Storage::current().takeNotices());
        if (!text.empty()) _view->showMessage(text);
    }));
    _connections.push_back(d->connect(AppEvent::RESIZE, [this](rt::Event&) { _view->layout(); }));
    // Saving may have stopped while the models loaded, before this existed.
    if (auto* s = modelAs<Settings>(ModelList::SETTINGS); s && s->savingPaused()) showPaused();
}

StoredDataController::~StoredDataController() {
    if (!released()) StoredDataController::release();
}

void StoredDataController::release() {
    // The listeners go before the view, since their callbacks draw on it. The view is released but
    // not destroyed, so view() still has an object to return.
    _connections.clear();
    _retry.cancel();
    if (_view) _view->release();
    AppComponent::release();
}

void StoredDataController::showPaused() {
    auto* s = modelAs<Settings>(ModelList::SETTINGS);
    _view->showBanner(bannerFor(s ? s->writeProblem() : std::nullopt));
    // A repeated SAVING_PAUSED refreshes the banner's reason but keeps the running timer, so there
    // is one retry every 3000 ms and its count doesn't start over. Without a runtime the banner
    // shows and no retries are scheduled.
    if (!_retry.pending() && rt::Runtime::hasCurrent()) {
        auto& timers = rt::Runtime::current().timers();
        _retry = rt::ScopedTimer(timers, timers.setInterval(RETRY_MS, [this] { retry(); }));
    }
}

void StoredDataController::retry() {
    // The writers take what waits; Settings announces SAVING_RESUMED once it is stored.
    if (auto* s = modelAs<Settings>(ModelList::SETTINGS)) s->retryWrites();
}

// Only the first non-empty place is named, however many stores were damaged. Two damaged stores
// and an unreadable PIN give one paragraph with the first path, a blank line and the PIN
// paragraph. No notices give an empty string, which the caller takes as nothing to show.
std::string StoredDataController::messageFor(const std::vector<rt::StoreNotice>& notices) {
    bool pin = false;
    std::string where;
    for (const auto& n : notices) {
        if (n.store == ENCRYPTED_STORE)
            pin = true;
        else if (where.empty())
            where = n.where;
    }
    std::string text;
    if (!where.empty())
        text = "Some saved data was damaged, so Frettle kept it aside and carried on. "
               "You can find it in " +
               shown(where) + ".";
    if (pin) {
        if (!text.empty()) text += "\n\n";
        text += "Your PIN could not be read, so the lock is off for now. "
                "You can set a new PIN in Settings.";
    }
    return text;
}

// The general reason stands when the problem is unknown or of a kind not named here; showPaused
// passes no problem when Settings isn't registered.
std::string StoredDataController::bannerFor(const std::optional<rt::WriteProblem>& problem) {
    std::string why = "the disk is not taking changes right now";
    if (problem && problem->kind == rt::WriteProblem::Kind::DiskFull) why = "the disk is full";
    if (problem && problem->kind == rt::WriteProblem::Kind::ReadOnly)
        why = "Frettle's folder can't be written to";
    return "Saving is paused: " + why +
           ". Keep Frettle open and nothing you add is lost; it is saved as soon as it can be.";
}

}  // namespace frettle
