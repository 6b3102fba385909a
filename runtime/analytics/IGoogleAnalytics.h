#pragma once

#include <string>

#include "runtime/analytics/GaHitBuilder.h"

namespace rt {

// The tracker of one Google Analytics property.
class IGaTracker {
public:
    virtual ~IGaTracker() = default;
    // A raw value that goes with every later hit ("&cd1" or "cd1"); "" removes it.
    virtual void set(const std::string& param, const std::string& value) = 0;
    // Goes with every later hit, screen views and events alike.
    virtual void setScreenName(const std::string& name) = 0;
    // Sends without waiting; delivery problems end up in the debug log.
    virtual void send(const GaHitBuilder& hit) = 0;
};

// The Google Analytics client as the app uses it.
class IGoogleAnalytics {
public:
    virtual ~IGoogleAnalytics() = default;
    virtual void init() = 0;
    virtual bool isSupported() const = 0;
    // The tracker of the property ("UA-" form); null when the id is not one.
    virtual IGaTracker* tracker(const std::string& propertyId) = 0;
};

}  // namespace rt
