#pragma once

#include <string>

#include "src/event/FrettleSignalData.h"

namespace frettle {

// What the badge's ring means, in words a screen reader says: the time until the period
// ("2 hours 5 minutes until your Frettle time") or what is left of a started one ("7 minutes
// left"). Minutes are rounded up, so the words never say 0 while time remains.
class TimeLeftWords {
public:
    // "1 hour 5 minutes", "2 hours", "1 minute"; empty for 0 or less.
    static std::string duration(int seconds) {
        if (seconds <= 0) return {};
        int minutes = (seconds + 59) / 60;
        int hours = minutes / 60;
        minutes %= 60;
        std::string out;
        if (hours > 0) out = count(hours, "hour", "hours");
        if (minutes > 0) {
            if (!out.empty()) out += " ";
            out += count(minutes, "minute", "minutes");
        }
        return out;
    }

    // The badge's words for the period clock; empty when the ring shows nothing to count.
    static std::string forSignal(const FrettleSignalData& data) {
        if (data.frettle.hours < 0) return {};
        if (!data.isFrettle) {
            std::string wait = duration(data.timeUntilFrettle);
            return wait.empty() ? std::string() : wait + " until your Frettle time";
        }
        if (!data.frettleStarted) return {};
        std::string left = duration(data.frettleRemaining);
        return left.empty() ? std::string() : left + " left";
    }

private:
    static std::string count(int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    }
};

}  // namespace frettle
