/*
 * Formats a time of day as text, in 12-hour and 24-hour form.
 */
#include "src/model/Time.h"

namespace frettle {

namespace {
// Pads on the left: 5 gives "05", while −1 already has two characters and stays "-1".
std::string twoDigits(std::int32_t n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
}
}  // namespace

std::string Time::toString() const {
    return "[ Time hours=" + std::to_string(hours) + " minutes = " + std::to_string(minutes) + " ]";
}

std::string Time::formatHours() const {
    // Both 0 and 12 leave remainder 0, which is shown as 12; 21 leaves 9.
    std::int32_t h = hours % 12;
    return std::to_string(h == 0 ? 12 : h);
}

std::string Time::formatHours24() const { return twoDigits(hours); }

std::string Time::formatMinutes() const { return twoDigits(minutes); }

std::string Time::formatAmPm() const { return hours < 12 ? "am" : "pm"; }

std::string Time::formatString() const {
    return formatHours() + "." + formatMinutes() + formatAmPm();
}

}  // namespace frettle
