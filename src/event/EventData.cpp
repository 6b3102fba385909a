/*
 * Looks a field up by name and tries each accepted stored type in turn, throwing EventDataError
 * when the field is absent or none matches.
 */
#include "src/event/EventData.h"

namespace frettle {

double EventData::number(const std::string& field) const {
    auto it = _fields.find(field);
    if (it == _fields.end()) throw EventDataError("Event data has no field '" + field + "'");
    const std::any& v = it->second;
    // any_cast matches the exact stored type and never converts, so each accepted type needs its
    // own test; an int 3 comes back as 3.0.
    if (auto p = std::any_cast<double>(&v)) return *p;
    if (auto p = std::any_cast<float>(&v)) return *p;
    if (auto p = std::any_cast<int>(&v)) return *p;
    if (auto p = std::any_cast<long>(&v)) return static_cast<double>(*p);
    if (auto p = std::any_cast<long long>(&v)) return static_cast<double>(*p);
    if (auto p = std::any_cast<unsigned>(&v)) return *p;
    throw EventDataError("Event data field '" + field + "' is not a number");
}

std::string EventData::text(const std::string& field) const {
    auto it = _fields.find(field);
    if (it == _fields.end()) throw EventDataError("Event data has no field '" + field + "'");
    const std::any& v = it->second;
    if (auto p = std::any_cast<std::string>(&v)) return *p;
    // A literal handed to set decays to const char* and is stored under that type, not as
    // std::string.
    if (auto p = std::any_cast<const char*>(&v)) return *p;
    throw EventDataError("Event data field '" + field + "' is not text");
}

}  // namespace frettle
