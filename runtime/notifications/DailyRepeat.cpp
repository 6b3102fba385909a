#include "runtime/notifications/DailyRepeat.h"

#include "runtime/time/Clock.h"

namespace rt {

std::int64_t DailyRepeat::nextAfter(const Clock& clock, std::int64_t firstMs,
                                    std::int64_t afterMs) {
    if (firstMs > afterMs) return firstMs;
    LocalDateTime at = clock.toLocal(firstMs);
    const LocalDateTime after = clock.toLocal(afterMs);
    at.year = after.year;
    at.month = after.month;
    at.day = after.day;
    // Today's occurrence, else tomorrow's; a third step only when the local time of day does
    // not exist on one of those days (the hour the clocks skip).
    std::int64_t candidate = clock.fromLocal(at);
    for (int step = 0; candidate <= afterMs && step < 3; ++step) {
        ++at.day;
        candidate = clock.fromLocal(at);
    }
    return candidate;
}

}  // namespace rt
