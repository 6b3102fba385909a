#pragma once

#include <string>

#include "runtime/event/Event.h"
#include "runtime/event/EventDispatcher.h"

namespace rt {

// A session notice of the Facebook SDK.
class FacebookSessionEvent : public Event {
public:
    static inline const std::string OPENED = "FacebookSession.OPENED";
    static inline const std::string INFO_AVAILABLE = "FacebookSession.INFO_AVAILABLE";
    static inline const std::string OPEN_ERROR = "FacebookSession.OPEN_ERROR";
    static inline const std::string LOGIN_DISABLED = "FacebookSession.LOGIN_DISABLED";
    static inline const std::string OPEN_CANCELLED = "FacebookSession.OPEN_CANCELLED";
    static inline const std::string CLOSED = "FacebookSession.CLOSED";

    explicit FacebookSessionEvent(std::string type, std::string error = {})
        : Event(std::move(type)), error(std::move(error)) {}
    // OPEN_ERROR: what went wrong.
    std::string error;
};

// The Facebook SDK as the app uses it: app activation only, never a login.
class IFacebookSdk {
public:
    virtual ~IFacebookSdk() = default;
    virtual bool isSupported() const = 0;
    virtual void init() = 0;
    // The plug-in's version and the SDK's.
    virtual std::string version() const = 0;
    virtual std::string sdkVersion() const = 0;
    virtual void activateApp(const std::string& appId) = 0;
    // Sends FacebookSessionEvent.
    virtual EventDispatcher& sessionEvents() = 0;
};

// The Facebook SDK exists for Android and iOS only; on the platforms this runtime runs on today
// it reports itself unsupported, so nothing is initialised, activated or sent.
class FacebookSdk : public IFacebookSdk {
public:
    bool isSupported() const override { return false; }
    void init() override;
    std::string version() const override { return {}; }
    std::string sdkVersion() const override { return {}; }
    void activateApp(const std::string& appId) override;
    EventDispatcher& sessionEvents() override { return _events; }

private:
    EventDispatcher _events;
};

}  // namespace rt
