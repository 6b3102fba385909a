#pragma once

namespace frettle {

// The period reminder as the settings store sees it: re-evaluate now, reading the current
// settings (the notification switch has already changed in memory).
class IReminderScheduler {
public:
    virtual ~IReminderScheduler() = default;
    virtual void reschedule() = 0;
};

}  // namespace frettle
