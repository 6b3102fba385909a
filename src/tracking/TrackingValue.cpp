/*
 * Turns a tracking value into text by trying each type the variant can hold, with double last.
 */
#include "src/tracking/TrackingValue.h"

#include <charconv>
#include <cmath>

namespace frettle {

std::string trackingText(const TrackingValue& value) {
    if (auto s = std::get_if<std::string>(&value)) return *s;
    if (auto n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    if (auto b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    double d = std::get<double>(value);
    // Below 1e15 a whole double converts to an integer exactly: 12.0 gives "12", while 12.5 falls
    // through to to_chars.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return std::to_string(static_cast<std::int64_t>(d));
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

}  // namespace frettle
