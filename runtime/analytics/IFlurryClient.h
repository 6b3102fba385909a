#pragma once

#include <map>
#include <string>

namespace rt {

using FlurryParams = std::map<std::string, std::string>;

// The Flurry analytics client as the app uses it.
class IFlurryClient {
public:
    virtual ~IFlurryClient() = default;
    virtual void setIOSAPIKey(const std::string& key) = 0;
    virtual void setAndroidAPIKey(const std::string& key) = 0;
    // Opens a session with the key of the platform the app runs on.
    virtual void startSession() = 0;
    virtual void stopSession() = 0;
    virtual void logEvent(const std::string& name) = 0;
    virtual void logEvent(const std::string& name, const FlurryParams& params) = 0;
    virtual void startTimedEvent(const std::string& name) = 0;
    virtual void endTimedEvent(const std::string& name) = 0;
    virtual void logError(const std::string& errorId, const std::string& message) = 0;
};

}  // namespace rt
