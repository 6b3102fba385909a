#pragma once

#include <memory>

#include "runtime/event/EventDispatcher.h"
#include "src/toolkit/command/Command.h"

namespace frettle {

// A command that announces START and COMPLETE (AsyncCommandEvent) on itself.
class AsyncCommand : public virtual Command, public rt::EventDispatcher {
public:
    virtual void onComplete() = 0;
    virtual bool running() const = 0;
};

using AsyncCommandPtr = std::shared_ptr<AsyncCommand>;

}  // namespace frettle
