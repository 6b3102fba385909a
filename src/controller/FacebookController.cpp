/*
 * Sets up the Facebook SDK once, inside the constructor, and from then on only writes log lines
 * when the SDK's session events arrive. The order is fixed there: support check, init, listeners,
 * activation. The connections made on the way are shared with release() and the destructor, which
 * drop them.
 */
#include "src/controller/FacebookController.h"

#include <utility>

#include "runtime/util/Log.h"
#include "src/core/Registries.h"

namespace frettle {

FacebookController::FacebookController(DispatcherPtr dispatcher,
                                       std::shared_ptr<rt::IFacebookSdk> sdk, std::string appId)
    : AppComponent(std::move(dispatcher)), _sdk(std::move(sdk)) {
    registerController(ControllerList::FACEBOOK);
    rt::log::debug("FacebookController.initExtension...");
    bool supported = _sdk && _sdk->isSupported();
    rt::log::debug("Facebook supported: {}", supported);
    // A null SDK counts as unsupported too. The component stays registered, with no connections to
    // drop later.
    if (!supported) return;
    _sdk->init();
    rt::log::debug("Facebook extension version {}, SDK version {}", _sdk->version(),
                   _sdk->sdkVersion());
    using E = rt::FacebookSessionEvent;
    const std::pair<const std::string*, const char*> notes[] = {
        {&E::OPENED, "Session opened"},
        {&E::INFO_AVAILABLE, "Session info available"},
        {&E::LOGIN_DISABLED, "Session login is disabled"},
        {&E::OPEN_CANCELLED, "User cancelled sign-in"},
        {&E::CLOSED, "Session closed"},
    };
    rt::EventDispatcher& events = _sdk->sessionEvents();
    for (const auto& [type, line] : notes)
        _connections.push_back(
            events.connect(*type, [line = line](rt::Event&) { rt::log::debug("{}", line); }));
    // Kept out of the table because its text comes from the event itself; an event of another
    // class logs an empty error.
    _connections.push_back(events.connect(E::OPEN_ERROR, [](rt::Event& e) {
        const auto* session = dynamic_cast<const E*>(&e);
        rt::log::debug("Session open error: {}", session ? session->error : std::string());
    }));
    // Comes last so that a session event raised during activation already finds its listeners.
    _sdk->activateApp(appId);
}

FacebookController::~FacebookController() { _connections.clear(); }

void FacebookController::release() {
    _connections.clear();
    AppComponent::release();
}

}  // namespace frettle
