#pragma once

#include <cstdint>

#include "runtime/time/Clock.h"
#include "src/model/Time.h"

namespace frettle {

// What the Frettle model publishes on every tick. The model fills and sends the same object
// each time: an observer that needs a value later copies it.
struct FrettleSignalData {
    // The moment of the tick, local and as milliseconds since 1970 UTC.
    rt::LocalDateTime currentTime;
    std::int64_t currentTimeMs = 0;
    Time frettle;
    int duration = 0;  // seconds
    bool isFrettle = false;
    bool frettleStarted = false;
    // Seconds left of the started period, 0 or below once used up; −1 when not started.
    int frettleRemaining = -1;
    // Seconds until the window starts; 0 inside it.
    int timeUntilFrettle = 0;
};

}  // namespace frettle
