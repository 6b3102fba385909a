/*
 * Implements what the review states share: access to the screen, a printable name and guarded
 * sending of events.
 */
#include "src/view/review/ReviewState.h"

#include "runtime/event/EventDispatcher.h"
#include "src/view/review/ReviewView.h"

namespace frettle {

ReviewState::ReviewState(ReviewView& context, DispatcherPtr dispatcher, std::string name)
    : _context(&context), _asset(context.asset()), _dispatcher(std::move(dispatcher)),
      _name(std::move(name)) {}

ReviewState::~ReviewState() = default;

// From here on context() is null and send does nothing, so subclasses must finish their own
// cleanup before calling this.
void ReviewState::release() {
    _context = nullptr;
    _asset.reset();
    _dispatcher.reset();
}

std::string ReviewState::toString() const { return "[ ReviewState name=" + _name + " ]"; }

void ReviewState::send(rt::Event&& event) const {
    if (_dispatcher) _dispatcher->dispatchEvent(event);
}

}  // namespace frettle
