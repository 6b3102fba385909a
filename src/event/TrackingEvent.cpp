/*
 * Builds analytics events: each factory fills an EventData record under the field names from the
 * header and hands it to the constructor, which freezes it behind a shared pointer. Optional
 * values that were not given leave no field at all, so a reader has to test with has or read with
 * getOr.
 */
#include "src/event/TrackingEvent.h"

namespace frettle {

TrackingEvent TrackingEvent::flurryEvent(const std::string& name,
                                         std::optional<TrackingParams> params) {
    EventData data;
    data.set(NAME, name);
    // Stored unwrapped, as TrackingParams and not as an optional, because get matches the exact
    // type.
    if (params) data.set(PARAMS, std::move(*params));
    return TrackingEvent(FLURRY_EVENT, std::move(data));
}

TrackingEvent TrackingEvent::flurryError(const std::string& errorId, const std::string& errorName) {
    return TrackingEvent(FLURRY_ERROR, EventData{{ERROR_ID, errorId}, {ERROR_NAME, errorName}});
}

TrackingEvent TrackingEvent::flurryStartTimed(const std::string& name) {
    return TrackingEvent(FLURRY_START_TIMED, EventData{{NAME, name}});
}

TrackingEvent TrackingEvent::flurryEndTimed(const std::string& name,
                                            std::optional<TrackingParams> params) {
    EventData data;
    data.set(NAME, name);
    if (params) data.set(PARAMS, std::move(*params));
    return TrackingEvent(FLURRY_END_TIMED, std::move(data));
}

TrackingEvent TrackingEvent::gaScreenView(const std::string& name, CustomDimensions dimensions) {
    EventData data;
    data.set(NAME, name);
    // An empty set of dimensions counts as not given.
    if (!dimensions.empty()) data.set(CUSTOM_DIMENSIONS, std::move(dimensions));
    return TrackingEvent(GA_SCREEN_VIEW, std::move(data));
}

// With no field given the record is empty but still exists, so data() is not null.
TrackingEvent TrackingEvent::gaEvent(const GaEventFields& fields, CustomDimensions dimensions) {
    EventData data;
    if (fields.category) data.set(CATEGORY, *fields.category);
    if (fields.action) data.set(ACTION, *fields.action);
    if (fields.label) data.set(LABEL, *fields.label);
    if (fields.value) data.set(VALUE, *fields.value);
    if (!dimensions.empty()) data.set(CUSTOM_DIMENSIONS, std::move(dimensions));
    return TrackingEvent(GA_EVENT, std::move(data));
}

}  // namespace frettle
