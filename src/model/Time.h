#pragma once

#include <cstdint>
#include <string>

namespace frettle {

// A time of day. Hours −1 (and minutes −1) mean "not set".
class Time {
public:
    Time() = default;
    Time(std::int32_t hours, std::int32_t minutes) : hours(hours), minutes(minutes) {}

    std::int32_t hours = -1;
    std::int32_t minutes = -1;

    bool isSet() const { return hours > -1; }
    void copy(const Time& other) {
        hours = other.hours;
        minutes = other.minutes;
    }
    Time clone() const { return *this; }
    bool operator==(const Time&) const = default;

    // For the debug log.
    std::string toString() const;

    // 12-hour clock hour: 0 → 12, 9 → 9, 12 → 12, 21 → 9.
    std::string formatHours() const;
    // Two digits: 9 → 09.
    std::string formatHours24() const;
    // Two digits: 5 → 05.
    std::string formatMinutes() const;
    std::string formatAmPm() const;
    // 21:30 → 9.30pm.
    std::string formatString() const;
};

}  // namespace frettle
