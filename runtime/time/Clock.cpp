/*
 * Converts between epoch milliseconds and local calendar fields, and reads the machine's steady
 * and system clocks. Both conversions go through one helper that sets the process-wide TZ variable
 * around the C library call, so the zone returned by timeZone() decides the result. Elapsed time
 * counts from the construction of the clock object.
 */
#include "runtime/time/Clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace rt {

namespace {

// Runs `fn` with the process's time zone set to `zone` (the app is single-threaded; the C
// library's zone database does the DST arithmetic).
template <class Fn>
auto withZone(const std::string& zone, Fn fn) {
    // An empty name leaves TZ alone, so the process's own zone applies.
    if (zone.empty()) {
        tzset();
        return fn();
    }
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; nullopt tells an unset
    // variable from an empty one.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", zone.c_str(), 1);
    tzset();
    auto result = fn();
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    return result;
}

// Rounds down where C++ division truncates toward zero: -1 / 1000 gives 0 with remainder -1, the
// signs differ, so the result is -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

LocalDateTime Clock::toLocal(std::int64_t epochMs) const {
    std::int64_t secs = floorDiv(epochMs, 1000);
    // Stays in 0..999 before 1970 too: epochMs -1 gives secs -1 and ms 999.
    int ms = static_cast<int>(epochMs - secs * 1000);
    return withZone(timeZone(), [&] {
        std::time_t t = static_cast<std::time_t>(secs);
        std::tm tm{};
        localtime_r(&t, &tm);
        LocalDateTime l;
        l.year = tm.tm_year + 1900;
        l.month = tm.tm_mon + 1;
        l.day = tm.tm_mday;
        l.hour = tm.tm_hour;
        l.minute = tm.tm_min;
        l.second = tm.tm_sec;
        l.millisecond = ms;
        l.weekday = tm.tm_wday;
        l.utcOffsetMinutes = static_cast<int>(tm.tm_gmtoff / 60);
        return l;
    });
}

std::int64_t Clock::fromLocal(const LocalDateTime& local) const {
    return withZone(timeZone(), [&] {
        std::tm tm{};
        tm.tm_year = local.year - 1900;
        tm.tm_mon = local.month - 1;
        tm.tm_mday = local.day;
        tm.tm_hour = local.hour;
        tm.tm_min = local.minute;
        tm.tm_sec = local.second;
        // Negative makes mktime work out whether DST applies; the weekday and utcOffsetMinutes of
        // the input are not read.
        tm.tm_isdst = -1;
        std::time_t t = std::mktime(&tm);
        return static_cast<std::int64_t>(t) * 1000 + local.millisecond;
    });
}

namespace {
std::int64_t steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

SystemClock::SystemClock() : _start(steadyMicros()) {}

std::int64_t SystemClock::monotonicMicros() const { return steadyMicros() - _start; }

std::int64_t SystemClock::epochMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// 2026-01-01 09:00:00 UTC
VirtualClock::VirtualClock() : _epochBaseMs(1767258000000LL) {}

}  // namespace rt
