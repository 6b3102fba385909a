#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/analytics/IGoogleAnalytics.h"
#include "runtime/event/EventDispatcher.h"
#include "src/core/AppComponent.h"

namespace frettle {

class EventData;

// Forwards screen views and events to Google Analytics, each with its custom dimensions; the
// anonymous user id goes with every hit as dimension 1. Registered as GOOGLE_ANALYTICS only
// where the service is supported; elsewhere it ignores every request.
class GoogleAnalyticsController : public AppComponent {
public:
    GoogleAnalyticsController(DispatcherPtr dispatcher, const std::string& propertyId,
                              std::shared_ptr<rt::IGoogleAnalytics> client);
    ~GoogleAnalyticsController() override;

    bool supported() const { return _tracker != nullptr; }

    // Stops listening to the two request types.
    void release() override;

private:
    void onScreenView(rt::Event& event);
    void onEvent(rt::Event& event);
    // Adds the request's dimensions to the hit in list order, each value as text.
    static void addDimensions(const EventData& data, rt::GaHitBuilder& hit);

    std::shared_ptr<rt::IGoogleAnalytics> _client;
    rt::IGaTracker* _tracker = nullptr;
    std::vector<rt::Connection> _connections;
};

}  // namespace frettle
