#pragma once

#include <cstdint>
#include <string>

namespace rt {

// A local calendar date and time.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 4;  // 0 = Sunday
    int utcOffsetMinutes = 0;
    bool operator==(const LocalDateTime&) const = default;
};

// Where time comes from: a monotonic clock, the wall clock and the local time zone.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time since the runtime started, in microseconds.
    virtual std::int64_t monotonicMicros() const = 0;
    std::int64_t monotonicMs() const { return monotonicMicros() / 1000; }
    double monotonicSeconds() const { return static_cast<double>(monotonicMicros()) / 1e6; }
    // Wall clock, milliseconds since 1970-01-01 UTC.
    virtual std::int64_t epochMs() const = 0;
    // The IANA name of the local zone ("" means the system's zone).
    virtual std::string timeZone() const = 0;

    LocalDateTime localNow() const { return toLocal(epochMs()); }
    LocalDateTime toLocal(std::int64_t epochMs) const;
    // The instant of a local date and time (normalised like mktime: month 13 is next January).
    std::int64_t fromLocal(const LocalDateTime& local) const;
};

// The real clocks of the machine.
class SystemClock : public Clock {
public:
    SystemClock();
    std::int64_t monotonicMicros() const override;
    std::int64_t epochMs() const override;
    std::string timeZone() const override { return {}; }

private:
    std::int64_t _start;
};

// A clock that moves only when told; tests and the headless host drive it.
class VirtualClock : public Clock {
public:
    // Starts at monotonic 0, wall clock 2026-01-01 09:00 UTC, zone UTC.
    VirtualClock();
    std::int64_t monotonicMicros() const override { return _micros; }
    std::int64_t epochMs() const override { return _epochBaseMs + _micros / 1000; }
    std::string timeZone() const override { return _zone; }

    void advanceMicros(std::int64_t us) { _micros += us; }
    void setMonotonicMicros(std::int64_t us) { _micros = us; }
    // Sets the wall clock without moving the monotonic clock.
    void setEpochMs(std::int64_t epochMs) { _epochBaseMs = epochMs - _micros / 1000; }
    // Sets the wall clock to a local date and time in the current zone.
    void setLocal(const LocalDateTime& local) { setEpochMs(fromLocal(local)); }
    void setTimeZone(std::string ianaName) { _zone = std::move(ianaName); }

private:
    std::int64_t _micros = 0;
    std::int64_t _epochBaseMs;
    std::string _zone = "UTC";
};

}  // namespace rt
