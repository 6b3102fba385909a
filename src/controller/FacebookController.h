#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/analytics/IFacebookSdk.h"
#include "runtime/event/EventDispatcher.h"
#include "src/core/AppComponent.h"

namespace frettle {

// Activates the app with the Facebook SDK where it is supported, and notes the SDK's session
// events in the debug log by name only: no token, user id, expiry or permission is ever written.
// The app never asks anyone to log in. Registered as FACEBOOK.
class FacebookController : public AppComponent {
public:
    FacebookController(DispatcherPtr dispatcher, std::shared_ptr<rt::IFacebookSdk> sdk,
                       std::string appId);
    ~FacebookController() override;

    // Stops listening to the SDK's session events.
    void release() override;

private:
    std::shared_ptr<rt::IFacebookSdk> _sdk;
    std::vector<rt::Connection> _connections;
};

}  // namespace frettle
