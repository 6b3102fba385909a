#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/analytics/IFlurryClient.h"
#include "runtime/event/EventDispatcher.h"
#include "src/core/AppComponent.h"

namespace frettle {

class TrackingEvent;

// Forwards the Flurry requests to the Flurry client and keeps the session in step with the app:
// closed while the app is in the background, opened again when it returns — but only once the
// splash screen has started tracking (FLURRY_START). Registered as FLURRY.
class FlurryController : public AppComponent {
public:
    FlurryController(DispatcherPtr dispatcher, const std::string& iosKey,
                     const std::string& androidKey, std::shared_ptr<rt::IFlurryClient> client);
    ~FlurryController() override;

    bool started() const { return _started; }
    bool sessionOpen() const { return _sessionOpen; }

    // Stops listening to the six request types and to activate / deactivate.
    void release() override;

private:
    void onRequest(rt::Event& event);
    void openSession();
    void closeSession();
    void onActivate();
    void onDeactivate();

    std::shared_ptr<rt::IFlurryClient> _client;
    bool _started = false;
    bool _sessionOpen = false;
    std::vector<rt::Connection> _connections;
};

}  // namespace frettle
