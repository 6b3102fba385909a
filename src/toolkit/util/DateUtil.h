#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/time/Clock.h"

namespace frettle {

// An instant, or the invalid date that an unreadable time stamp gives. Like a floating-point
// NaN, the invalid date is unordered: it is neither earlier, later nor equal to any date,
// itself included.
class Date {
public:
    // The invalid date.
    Date() = default;
    static Date fromEpochMs(std::int64_t epochMs) { return Date(epochMs); }

    bool isValid() const { return _valid; }
    // Milliseconds since 1970-01-01 UTC; none for the invalid date.
    std::optional<std::int64_t> epochMs() const {
        return _valid ? std::optional<std::int64_t>(_ms) : std::nullopt;
    }
    // Milliseconds since 1970-01-01 UTC, NaN for the invalid date.
    double time() const;

    friend std::partial_ordering operator<=>(const Date& a, const Date& b) {
        if (!a._valid || !b._valid) return std::partial_ordering::unordered;
        return a._ms <=> b._ms;
    }
    friend bool operator==(const Date& a, const Date& b) {
        return a._valid && b._valid && a._ms == b._ms;
    }

private:
    explicit Date(std::int64_t ms) : _ms(ms), _valid(true) {}
    std::int64_t _ms = 0;
    bool _valid = false;
};

// Whole days and hours between two instants. Both are NaN when either instant is invalid.
struct TimeDelta {
    double days = 0;
    double hours = 0;
    bool isNumber() const;
    bool operator==(const TimeDelta&) const = default;
};

// Month names, the app's time stamps ("Tue Sep 8 21:05:09 GMT+1000 2015") and display dates
// ("September 8, 2015."). "Now" and the local zone come from the current runtime's clock.
class DateUtil {
public:
    static const std::array<std::string, 12> MONTH_NAMES;

    // 0 → "January" … 11 → "December"; any other number → none.
    static std::optional<std::string> getMonthName(int month);

    // The time stamp of a local date and time; its offset is written as GMT±hhmm.
    static std::string formatTimeStamp(const rt::LocalDateTime& local);
    // The time stamp of the current local time.
    static std::string timeStampNow();
    // Reads a time stamp written by formatTimeStamp. Anything else gives the invalid date.
    static Date parseTimeStamp(std::string_view stamp);

    // "September 8, 2015." for the date in the runtime's local zone; "" for the invalid date.
    static std::string formatDisplayDate(const Date& date);

    static Date now();
    // d = to − from in whole milliseconds; days = ⌊d / 1 day⌋, hours = ⌊(d mod 1 day) / 1 h⌋,
    // so hours is always 0 to 23.
    static TimeDelta timeDelta(const Date& from, const Date& to);
};

}  // namespace frettle
