/*
 * Turns instants into text and back, using whole-number calendar arithmetic on the proleptic
 * Gregorian calendar. Formatting checks the local fields, derives the weekday from the date and
 * prints fixed fields; parsing walks the same fields in the same order with a StampReader and
 * gives up with the invalid Date at the first mismatch. Both directions share the day count from
 * 1970-01-01, and the current time and local conversions come from the runtime's clock.
 */
#include "src/toolkit/util/DateUtil.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "runtime/Runtime.h"

namespace frettle {

namespace {

constexpr std::array<std::string_view, 7> WEEKDAYS = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::int64_t MS_PER_DAY = 86400000;
constexpr std::int64_t MS_PER_HOUR = 3600000;

// Rounds towards minus infinity, where C++ division rounds towards zero. With a = -1 and b = 400
// the quotient is 0 with a remainder of -1, and the differing signs lower it to -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : DAYS[month - 1];
}

// Days from 1970-01-01 to a proleptic Gregorian date (month 1..12).
std::int64_t daysFromCivil(int year, int month, int day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last. For 1970-01-01, y is 1969, era 4, yoe 369, mp 10 and doy 306, giving doe
    // 135080; 4 * 146097 + 135080 - 719468 is 0.
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = floorDiv(y, 400);
    std::int64_t yoe = y - era * 400;
    std::int64_t mp = (month + 9) % 12;
    std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int weekdayOf(int year, int month, int day) {
    std::int64_t days = daysFromCivil(year, month, day);
    // The 11 is 4 plus a full week, which keeps the sum positive for dates before 1970: 1969-12-31
    // is day -1, so -1 + 11 = 10, and 10 % 7 = 3, a Wednesday.
    return static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
}

// A cursor over the stamp that reads its fixed fields one by one.
class StampReader {
public:
    explicit StampReader(std::string_view text) : _text(text) {}

    bool atEnd() const { return _pos == _text.size(); }

    // Moves past the expected text only on a match; a failed read leaves the cursor where it was,
    // as in the other readers here.
    bool literal(std::string_view expected) {
        if (_text.substr(_pos, expected.size()) != expected) return false;
        _pos += expected.size();
        return true;
    }

    // One of the names; its index, or -1.
    template <std::size_t N>
    int name(const std::array<std::string_view, N>& names) {
        std::string_view word = _text.substr(_pos, 3);
        for (std::size_t i = 0; i < N; ++i) {
            if (word == names[i]) {
                _pos += 3;
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Exactly `count` digits; -1 when they are not there.
    int digits(std::size_t count) {
        if (_pos + count > _text.size()) return -1;
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            char c = _text[_pos + i];
            if (c < '0' || c > '9') return -1;
            value = value * 10 + (c - '0');
        }
        _pos += count;
        return value;
    }

    // One or two digits without a leading zero; -1 otherwise.
    int shortNumber() {
        // A first digit of 1 to 9 rules out both "0" and "08", so a day that is read is at least
        // 1.
        if (_pos >= _text.size() || _text[_pos] < '1' || _text[_pos] > '9') return -1;
        int value = _text[_pos++] - '0';
        if (_pos < _text.size() && _text[_pos] >= '0' && _text[_pos] <= '9')
            value = value * 10 + (_text[_pos++] - '0');
        return value;
    }

    int sign() {
        if (_pos >= _text.size()) return 0;
        char c = _text[_pos];
        if (c != '+' && c != '-') return 0;
        ++_pos;
        return c == '+' ? 1 : -1;
    }

private:
    std::string_view _text;
    std::size_t _pos = 0;
};

}  // namespace

double Date::time() const {
    return _valid ? static_cast<double>(_ms) : std::numeric_limits<double>::quiet_NaN();
}

bool TimeDelta::isNumber() const { return !std::isnan(days) && !std::isnan(hours); }

const std::array<std::string, 12> DateUtil::MONTH_NAMES = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Months count from 0 here, whereas rt::LocalDateTime counts from 1, hence the subtraction in
// formatDisplayDate.
std::optional<std::string> DateUtil::getMonthName(int month) {
    if (month < 0 || month > 11) return std::nullopt;
    return MONTH_NAMES[static_cast<std::size_t>(month)];
}

std::string DateUtil::formatTimeStamp(const rt::LocalDateTime& l) {
    // The month test must stay ahead of daysInMonth, which uses the month as an array index. The
    // year limits keep the year at the four digits that parseTimeStamp reads.
    if (l.month < 1 || l.month > 12 || l.day < 1 || l.day > daysInMonth(l.year, l.month) ||
        l.year < 0 || l.year > 9999 || l.hour < 0 || l.hour > 23 || l.minute < 0 || l.minute > 59 ||
        l.second < 0 || l.second > 59)
        throw std::invalid_argument("DateUtil::formatTimeStamp: not a local date and time");
    int offset = l.utcOffsetMinutes;
    // The sign is taken off first so that division and remainder work on a positive number: -330
    // minutes becomes "-0530".
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    char buffer[64];
    int n =
        std::snprintf(buffer, sizeof buffer, "%.3s %.3s %d %02d:%02d:%02d GMT%c%02d%02d %04d",
                      WEEKDAYS[static_cast<std::size_t>(weekdayOf(l.year, l.month, l.day))].data(),
                      MONTHS[static_cast<std::size_t>(l.month - 1)].data(), l.day, l.hour, l.minute,
                      l.second, sign, (offset / 60) % 100, offset % 60, l.year);
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string DateUtil::timeStampNow() {
    return formatTimeStamp(rt::Runtime::current().clock().localNow());
}

Date DateUtil::parseTimeStamp(std::string_view stamp) {
    StampReader r(stamp);
    // The weekday only has to be a weekday: the date fixes the instant.
    if (r.name(WEEKDAYS) < 0 || !r.literal(" ")) return {};
    // A name that is not found gives -1, which becomes 0 here and fails the test below.
    int month = r.name(MONTHS) + 1;
    if (month < 1 || !r.literal(" ")) return {};
    int day = r.shortNumber();
    if (day < 0 || !r.literal(" ")) return {};
    int hour = r.digits(2);
    if (hour < 0 || !r.literal(":")) return {};
    int minute = r.digits(2);
    if (minute < 0 || !r.literal(":")) return {};
    int second = r.digits(2);
    if (second < 0 || !r.literal(" GMT")) return {};
    int sign = r.sign();
    // These reads run even if the sign was missing; the combined test below catches a failure in
    // any of the three.
    int offsetHours = r.digits(2);
    int offsetMinutes = r.digits(2);
    if (sign == 0 || offsetHours < 0 || offsetMinutes < 0 || !r.literal(" ")) return {};
    int year = r.digits(4);
    if (year < 0 || !r.atEnd()) return {};

    // The day can only be checked now, because the year that decides the length of February comes
    // last in the stamp.
    if (day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59 ||
        offsetHours > 23 || offsetMinutes > 59)
        return {};
    std::int64_t localSeconds =
        daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    // Local time is UTC plus the offset, so the offset is subtracted: 21:05:09 GMT+1000 becomes
    // 11:05:09 UTC.
    std::int64_t offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    return Date::fromEpochMs((localSeconds - offsetSeconds) * 1000);
}

std::string DateUtil::formatDisplayDate(const Date& date) {
    auto ms = date.epochMs();
    if (!ms) return "";
    rt::LocalDateTime l = rt::Runtime::current().clock().toLocal(*ms);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, " %d, %04d.", l.day, l.year);
    return MONTH_NAMES[static_cast<std::size_t>(l.month - 1)] + buffer;
}

Date DateUtil::now() { return Date::fromEpochMs(rt::Runtime::current().clock().epochMs()); }

TimeDelta DateUtil::timeDelta(const Date& from, const Date& to) {
    if (!from.isValid() || !to.isValid()) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    std::int64_t d = *to.epochMs() - *from.epochMs();
    // If to is one hour before from, d is -3600000: days floors to -1, rest is 82800000 and hours
    // is 23. As rest is never negative, plain division is enough for the hours.
    std::int64_t days = floorDiv(d, MS_PER_DAY);
    std::int64_t rest = d - days * MS_PER_DAY;
    return {static_cast<double>(days), static_cast<double>(rest / MS_PER_HOUR)};
}

}  // namespace frettle
