#pragma once

#include <cstdint>

namespace rt {

class Clock;

// Occurrences of a daily notification: the same local clock time on each following day, in the
// clock's time zone. Across a change between summer and winter time the gap between two
// occurrences is 23 or 25 hours.
class DailyRepeat {
public:
    // The first occurrence after `afterMs` (strictly later) of the clock time of `firstMs`.
    static std::int64_t nextAfter(const Clock& clock, std::int64_t firstMs, std::int64_t afterMs);
};

}  // namespace rt
