/*
 * Builds Google Analytics hits from the tracking requests on the app's dispatcher and sends them
 * through one tracker. The constructor connects the listeners first and looks for the tracker
 * afterwards, so the tracker pointer is the switch: while it is null, both handlers return at
 * once. Each handler checks the request, fills a hit, adds the custom dimensions and sends last,
 * so a field that cannot be read stops the hit before it leaves.
 */
#include "src/controller/GoogleAnalyticsController.h"

#include <cmath>

#include "runtime/util/Log.h"
#include "src/core/Registries.h"
#include "src/event/TrackingEvent.h"
#include "src/model/Settings.h"

namespace frettle {

namespace {

// Returns null for an event of another class and for a request without data, and logs which of the
// two it was; the callers just return. The pointer belongs to the event, so it is used only while
// the event is being handled.
const EventData* requestData(rt::Event& event) {
    const auto* request = dynamic_cast<const TrackingEvent*>(&event);
    if (!request) {
        rt::log::debug("GoogleAnalyticsController: {} is not a tracking request; ignored",
                       event.type());
        return nullptr;
    }
    if (!request->data())
        rt::log::debug("GoogleAnalyticsController: {} without data; dropped", event.type());
    return request->data();
}

}  // namespace

GoogleAnalyticsController::GoogleAnalyticsController(DispatcherPtr dispatcher,
                                                     const std::string& propertyId,
                                                     std::shared_ptr<rt::IGoogleAnalytics> client)
    : AppComponent(std::move(dispatcher)), _client(std::move(client)) {
    if (_client) _client->init();
    // Reads the component's own dispatcher, because the parameter it hides behind has been moved
    // from.
    if (auto& d = this->dispatcher()) {
        _connections.push_back(
            d->connect(TrackingEvent::GA_SCREEN_VIEW, [this](rt::Event& e) { onScreenView(e); }));
        _connections.push_back(
            d->connect(TrackingEvent::GA_EVENT, [this](rt::Event& e) { onEvent(e); }));
    }
    if (!_client || !_client->isSupported()) {
        rt::log::debug("GoogleAnalytics not supported on this platform");
        return;
    }
    _tracker = _client->tracker(propertyId);
    if (!_tracker) {
        rt::log::debug("GoogleAnalytics has no tracker for this property; requests are ignored");
        return;
    }
    // Set once on the tracker rather than on each hit. Without a settings model the dimension is
    // an empty text. The id is read only here, so a later change to it would not reach the
    // tracker.
    auto* settings = modelAs<Settings>(ModelList::SETTINGS);
    _tracker->set("&cd1", settings ? settings->userId() : std::string());
    registerController(ControllerList::GOOGLE_ANALYTICS);
}

GoogleAnalyticsController::~GoogleAnalyticsController() { _connections.clear(); }

void GoogleAnalyticsController::release() {
    _connections.clear();
    // The pointer is not owned here, so it is dropped, not deleted. From then on supported() is
    // false.
    _tracker = nullptr;
    AppComponent::release();
}

// The list is optional, and a request without one leaves the hit as it is. A list that cannot be
// read throws to the handler, which drops the whole hit.
void GoogleAnalyticsController::addDimensions(const EventData& data, rt::GaHitBuilder& hit) {
    if (!data.has(TrackingEvent::CUSTOM_DIMENSIONS)) return;
    for (const CustomDimension& d : data.get<CustomDimensions>(TrackingEvent::CUSTOM_DIMENSIONS))
        hit.setCustomDimension(d.index, trackingText(d.dimension));
}

void GoogleAnalyticsController::onScreenView(rt::Event& event) {
    if (!_tracker) return;
    const EventData* data = requestData(event);
    if (!data) return;
    try {
        // The name and dimensions are read before the tracker is touched. The screen name is state
        // of the tracker, not of the hit, so a bad request must not change it.
        std::string name = data->text(TrackingEvent::NAME);
        auto hit = rt::GaHitBuilder::screenView();
        addDimensions(*data, hit);
        _tracker->setScreenName(name);
        _tracker->send(hit);
    } catch (const EventDataError& e) {
        rt::log::debug("GoogleAnalyticsController: bad screen view ({}); dropped", e.what());
    }
}

void GoogleAnalyticsController::onEvent(rt::Event& event) {
    if (!_tracker) return;
    const EventData* data = requestData(event);
    if (!data) return;
    try {
        auto hit = rt::GaHitBuilder::event();
        // Each field is set only when the request has it, so a missing one stays unset instead of
        // being sent as empty text.
        if (data->has(TrackingEvent::CATEGORY))
            hit.setCategory(data->text(TrackingEvent::CATEGORY));
        if (data->has(TrackingEvent::ACTION)) hit.setAction(data->text(TrackingEvent::ACTION));
        if (data->has(TrackingEvent::LABEL)) hit.setLabel(data->text(TrackingEvent::LABEL));
        if (data->has(TrackingEvent::VALUE)) {
            double value = data->number(TrackingEvent::VALUE);
            // llround has no defined result for NaN or infinity, so such a value is left out while
            // the rest of the event still goes. Finite values round half away from zero: 2.5
            // becomes 3 and -2.5 becomes -3.
            if (std::isfinite(value))
                hit.setValue(std::llround(value));
            else
                rt::log::debug("GoogleAnalyticsController: event value is not a number; not sent");
        }
        addDimensions(*data, hit);
        _tracker->send(hit);
    } catch (const EventDataError& e) {
        rt::log::debug("GoogleAnalyticsController: bad event ({}); dropped", e.what());
    }
}

}  // namespace frettle
