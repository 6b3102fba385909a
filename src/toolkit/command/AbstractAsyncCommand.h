#pragma once

#include "src/toolkit/command/AsyncCommand.h"

namespace frettle {

// execute marks the command running and sends START; onComplete clears it and sends COMPLETE.
class AbstractAsyncCommand : public virtual AsyncCommand {
public:
    void execute(rt::Event* event = nullptr) override;
    void onComplete() override;
    bool running() const override { return _running; }

protected:
    bool _running = false;
};

}  // namespace frettle
