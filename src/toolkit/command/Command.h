#pragma once

#include <memory>

#include "runtime/event/Event.h"

namespace frettle {

// Something that can be run; the optional event lets a command serve as an event handler.
class Command {
public:
    virtual ~Command() = default;
    virtual void execute(rt::Event* event = nullptr) = 0;
};

using CommandPtr = std::shared_ptr<Command>;

}  // namespace frettle
