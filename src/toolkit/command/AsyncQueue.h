#pragma once

#include <deque>
#include <memory>

#include "src/toolkit/command/AbstractAsyncCommand.h"
#include "src/toolkit/command/MacroCommand.h"

namespace frettle {

// Runs asynchronous commands strictly one after another and completes after the last one.
// Commands leave the list as they start; commands added during a run are run by it.
class AsyncQueue : public AbstractAsyncCommand, public MacroCommand {
public:
    AsyncQueue() = default;
    ~AsyncQueue() override;

    // A command that is not asynchronous is refused (false).
    bool addCommand(CommandPtr command) override;
    bool removeCommand(const CommandPtr& command) override;
    bool hasCommand(const CommandPtr& command) const override;
    // Empties the list; a command already running is not stopped.
    void removeAll() override;
    std::size_t length() const override { return _commands.size(); }

    void execute(rt::Event* event = nullptr) override;

private:
    void next();
    void stopListening();
    std::deque<AsyncCommandPtr> _commands;
    AsyncCommandPtr _lastCommand;
    rt::Connection _completeListener;
};

}  // namespace frettle
