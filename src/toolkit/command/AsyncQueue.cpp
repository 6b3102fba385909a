/*
 * Runs the queue as a chain: execute announces START and starts the first command, and each
 * COMPLETE heard either starts the next command or, with the list empty, completes the queue
 * itself. A single connection serves the run and moves from command to command.
 */
#include "src/toolkit/command/AsyncQueue.h"

#include <algorithm>

#include "src/toolkit/command/AsyncCommandEvent.h"

namespace frettle {

AsyncQueue::~AsyncQueue() { stopListening(); }

bool AsyncQueue::addCommand(CommandPtr command) {
    auto async = std::dynamic_pointer_cast<AsyncCommand>(command);
    if (!async) return false;
    _commands.push_back(std::move(async));
    return true;
}

bool AsyncQueue::removeCommand(const CommandPtr& command) {
    auto before = _commands.size();
    _commands.erase(
        std::remove_if(_commands.begin(), _commands.end(),
                       [&](const AsyncCommandPtr& c) { return c.get() == command.get(); }),
        _commands.end());
    return _commands.size() != before;
}

bool AsyncQueue::hasCommand(const CommandPtr& command) const {
    return std::any_of(_commands.begin(), _commands.end(),
                       [&](const AsyncCommandPtr& c) { return c.get() == command.get(); });
}

void AsyncQueue::removeAll() { _commands.clear(); }

void AsyncQueue::execute(rt::Event* event) {
    AbstractAsyncCommand::execute(event);
    if (!_commands.empty()) next();
}

void AsyncQueue::stopListening() { _completeListener.disconnect(); }

void AsyncQueue::next() {
    stopListening();
    AsyncCommandPtr command = _commands.front();
    _commands.pop_front();
    _lastCommand = command;
    // Connected before the command runs, because a command may complete inside its own execute.
    // The calls then nest, and the local pointer keeps this command alive while _lastCommand
    // already holds its successor.
    _completeListener = command->connect(AsyncCommandEvent::COMPLETE, [this](rt::Event&) {
        if (!_commands.empty()) {
            next();
            return;
        }
        stopListening();
        _lastCommand.reset();
        onComplete();
    });
    command->execute();
}

}  // namespace frettle
