/*
 * The running flag changes before the event goes out, so a listener asking running() gets true
 * during START and false during COMPLETE.
 */
#include "src/toolkit/command/AbstractAsyncCommand.h"

#include "src/toolkit/command/AsyncCommandEvent.h"

namespace frettle {

void AbstractAsyncCommand::execute(rt::Event*) {
    _running = true;
    AsyncCommandEvent e(AsyncCommandEvent::START);
    dispatchEvent(e);
}

void AbstractAsyncCommand::onComplete() {
    _running = false;
    AsyncCommandEvent e(AsyncCommandEvent::COMPLETE);
    dispatchEvent(e);
}

}  // namespace frettle
