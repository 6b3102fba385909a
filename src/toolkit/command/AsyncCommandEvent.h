/*
 * Carries a command's start and completion notices, with an optional payload that is shared, not
 * copied: a clone points at the same EventData, and data() gives null when the event was made
 * without one.
 */
#pragma once

#include <memory>
#include <string>

#include "runtime/event/Event.h"
#include "src/event/EventData.h"

namespace frettle {

class AsyncCommandEvent : public rt::Event {
public:
    static inline const std::string START = "AsyncCommandEvent.START";
    static inline const std::string COMPLETE = "AsyncCommandEvent.COMPLETE";

    explicit AsyncCommandEvent(std::string type, std::shared_ptr<const EventData> data = nullptr)
        : rt::Event(std::move(type)), _data(std::move(data)) {}
    const EventData* data() const { return _data.get(); }
    AsyncCommandEvent clone() const { return AsyncCommandEvent(type(), _data); }

private:
    std::shared_ptr<const EventData> _data;
};

}  // namespace frettle
