#pragma once

#include <cstdint>

#include "runtime/time/Clock.h"

namespace frettle_test {

// Durations on the runtime's clocks, which count milliseconds.
constexpr std::int64_t SECOND = 1000;
constexpr std::int64_t MINUTE = 60 * SECOND;
constexpr std::int64_t HOUR = 60 * MINUTE;
constexpr std::int64_t DAY = 24 * HOUR;
// A day in seconds, as notification delays count.
constexpr std::int64_t DAY_S = DAY / SECOND;

// A local wall-clock time, for the clock's setLocal and fromLocal.
inline rt::LocalDateTime at(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    rt::LocalDateTime l;
    l.year = y;
    l.month = mo;
    l.day = d;
    l.hour = h;
    l.minute = mi;
    l.second = s;
    l.millisecond = ms;
    return l;
}

}  // namespace frettle_test
