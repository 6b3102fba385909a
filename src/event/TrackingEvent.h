#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/event/Event.h"
#include "src/event/EventData.h"
#include "src/tracking/TrackingValue.h"

namespace frettle {

// An analytics request on the shared dispatcher (not an application event). Copies keep the
// type and share the payload record.
//
//   FLURRY_EVENT        name, params (TrackingParams, optional)
//   FLURRY_ERROR        errorId, errorName
//   FLURRY_START_TIMED  name
//   FLURRY_END_TIMED    name (params may be present; they are not forwarded)
//   GA_SCREEN_VIEW      name, customDimensions (CustomDimensions, optional)
//   GA_EVENT            category, action, label (text), value (number): each optional;
//                       customDimensions (optional)
class TrackingEvent : public rt::Event {
public:
    static inline const std::string FLURRY_START = "TrackingEvent.FLURRY_START";
    static inline const std::string FLURRY_END = "TrackingEvent.FLURRY_END";
    static inline const std::string FLURRY_EVENT = "TrackingEvent.FLURRY_EVENT";
    static inline const std::string FLURRY_ERROR = "TrackingEvent.FLURRY_ERROR";
    static inline const std::string FLURRY_START_TIMED = "TrackingEvent.FLURRY_START_TIMED";
    static inline const std::string FLURRY_END_TIMED = "TrackingEvent.FLURRY_END_TIMED";
    static inline const std::string GA_SCREEN_VIEW = "TrackingEvent.GA_SCREEN_VIEW";
    static inline const std::string GA_EVENT = "TrackingEvent.GA_EVENT";

    // Field names of the data record.
    static inline const std::string NAME = "name";
    static inline const std::string PARAMS = "params";
    static inline const std::string ERROR_ID = "errorId";
    static inline const std::string ERROR_NAME = "errorName";
    static inline const std::string CATEGORY = "category";
    static inline const std::string ACTION = "action";
    static inline const std::string LABEL = "label";
    static inline const std::string VALUE = "value";
    static inline const std::string CUSTOM_DIMENSIONS = "customDimensions";

    explicit TrackingEvent(std::string type, std::shared_ptr<const EventData> data = nullptr)
        : rt::Event(std::move(type), false, false), _data(std::move(data)) {}
    TrackingEvent(std::string type, EventData data)
        : TrackingEvent(std::move(type), std::make_shared<const EventData>(std::move(data))) {}

    // None for types that carry no payload.
    const EventData* data() const { return _data.get(); }
    const std::shared_ptr<const EventData>& dataPtr() const { return _data; }
    TrackingEvent clone() const { return TrackingEvent(type(), _data); }

    struct GaEventFields {
        std::optional<std::string> category;
        std::optional<std::string> action;
        std::optional<std::string> label;
        std::optional<double> value;
    };

    static TrackingEvent flurryStart() { return TrackingEvent(FLURRY_START); }
    static TrackingEvent flurryEnd() { return TrackingEvent(FLURRY_END); }
    static TrackingEvent flurryEvent(const std::string& name,
                                     std::optional<TrackingParams> params = std::nullopt);
    static TrackingEvent flurryError(const std::string& errorId, const std::string& errorName);
    static TrackingEvent flurryStartTimed(const std::string& name);
    static TrackingEvent flurryEndTimed(const std::string& name,
                                        std::optional<TrackingParams> params = std::nullopt);
    static TrackingEvent gaScreenView(const std::string& name, CustomDimensions dimensions = {});
    static TrackingEvent gaEvent(const GaEventFields& fields, CustomDimensions dimensions = {});

private:
    std::shared_ptr<const EventData> _data;
};

}  // namespace frettle
