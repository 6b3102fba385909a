/*
 * Turns tracking requests from the app's dispatcher into calls on the Flurry client, and pauses
 * the session while the app is inactive. Two flags carry the state: one says that tracking was
 * asked for, the other that a session is open now. Start and end requests change both, while the
 * stage's activate and deactivate change only the second, and only after a start. The other
 * requests need data and a client, and are dropped without them.
 */
#include "src/controller/FlurryController.h"

#include "runtime/Runtime.h"
#include "runtime/event/InputEvents.h"
#include "runtime/platform/Platform.h"
#include "runtime/util/Log.h"
#include "src/core/Registries.h"
#include "src/event/TrackingEvent.h"

namespace frettle {

namespace {

// The runtime's stage is the app's screen; activate and deactivate arrive there.
rt::Stage* appStage() {
    if (rt::Runtime::hasCurrent()) return &rt::Runtime::current().stage();
    return nullptr;
}

}  // namespace

FlurryController::FlurryController(DispatcherPtr dispatcher, const std::string& iosKey,
                                   const std::string& androidKey,
                                   std::shared_ptr<rt::IFlurryClient> client)
    : AppComponent(std::move(dispatcher)), _client(std::move(client)) {
    registerController(ControllerList::FLURRY);
    // The parameter of the same name has been moved from by now, so this-> is needed to reach the
    // component's own dispatcher.
    if (auto& d = this->dispatcher()) {
        for (const std::string* type :
             {&TrackingEvent::FLURRY_START, &TrackingEvent::FLURRY_END,
              &TrackingEvent::FLURRY_EVENT, &TrackingEvent::FLURRY_ERROR,
              &TrackingEvent::FLURRY_START_TIMED, &TrackingEvent::FLURRY_END_TIMED})
            _connections.push_back(d->connect(*type, [this](rt::Event& e) { onRequest(e); }));
    }
    if (rt::Stage* stage = appStage()) {
        _connections.push_back(
            stage->connect(rt::StageEvents::ACTIVATE, [this](rt::Event&) { onActivate(); }));
        _connections.push_back(
            stage->connect(rt::StageEvents::DEACTIVATE, [this](rt::Event&) { onDeactivate(); }));
    } else {
        rt::log::debug("FlurryController: no screen yet; the session ignores the background");
    }
    // The listeners above stay connected without a client, so start and end requests still move
    // the two flags.
    if (!_client) {
        rt::log::debug("FlurryController: no Flurry client; requests are dropped");
        return;
    }
    const rt::PlatformInfo& platform = rt::PlatformInfo::current();
    // A prefix test: "IOS 9" matches, "MAC IOS" does not. The Android test below accepts its word
    // anywhere in the manufacturer's name.
    if (platform.version.rfind("IOS", 0) == 0) _client->setIOSAPIKey(iosKey);
    if (platform.manufacturer.find("Android") != std::string::npos)
        _client->setAndroidAPIKey(androidKey);
}

// The callbacks capture this, so they are disconnected before the members they use are destroyed.
FlurryController::~FlurryController() { _connections.clear(); }

void FlurryController::release() {
    _connections.clear();
    AppComponent::release();
}

// The flag follows the request, not the client: it turns true even when there is no client to
// start.
void FlurryController::openSession() {
    if (_client) _client->startSession();
    _sessionOpen = true;
}

void FlurryController::closeSession() {
    if (_client) _client->stopSession();
    _sessionOpen = false;
}

// Both flags matter: without a start request nothing opens, and an activate that arrives while the
// session is open does not start a second one.
void FlurryController::onActivate() {
    if (_started && !_sessionOpen) openSession();
}

void FlurryController::onDeactivate() {
    if (_started && _sessionOpen) closeSession();
}

void FlurryController::onRequest(rt::Event& event) {
    const auto* request = dynamic_cast<const TrackingEvent*>(&event);
    if (!request) {
        rt::log::debug("FlurryController: {} is not a tracking request; ignored", event.type());
        return;
    }
    const std::string& type = request->type();
    // Start and end are handled before the checks for data and client, since they need neither.
    // With start, then deactivate, then activate, the flags go from started and open, to started
    // and closed, and back.
    if (type == TrackingEvent::FLURRY_START) {
        _started = true;
        openSession();
        return;
    }
    if (type == TrackingEvent::FLURRY_END) {
        closeSession();
        // Cleared so that the next activate does not reopen a session that was ended on request.
        _started = false;
        return;
    }
    const EventData* data = request->data();
    if (!data) {
        rt::log::debug("FlurryController: {} without data; dropped", type);
        return;
    }
    if (!_client) return;
    // Reading a field can throw EventDataError. It is caught here, so a malformed request costs
    // one log line and does not reach the dispatcher.
    try {
        if (type == TrackingEvent::FLURRY_EVENT) {
            std::string name = data->text(TrackingEvent::NAME);
            if (!data->has(TrackingEvent::PARAMS)) {
                _client->logEvent(name);
                return;
            }
            rt::FlurryParams params;
            // The client takes text only, so each value is converted before the event is logged.
            // An event without parameters has already gone through the shorter call above.
            for (const auto& [key, value] : data->get<TrackingParams>(TrackingEvent::PARAMS))
                params[key] = trackingText(value);
            _client->logEvent(name, params);
        } else if (type == TrackingEvent::FLURRY_ERROR) {
            _client->logError(data->text(TrackingEvent::ERROR_ID),
                              data->text(TrackingEvent::ERROR_NAME));
        } else if (type == TrackingEvent::FLURRY_START_TIMED) {
            _client->startTimedEvent(data->text(TrackingEvent::NAME));
        } else if (type == TrackingEvent::FLURRY_END_TIMED) {
            // Parameters that come with the end of a timed event are not forwarded.
            _client->endTimedEvent(data->text(TrackingEvent::NAME));
        }
    } catch (const EventDataError& e) {
        rt::log::debug("FlurryController: bad {} request ({}); dropped", type, e.what());
    }
}

}  // namespace frettle
