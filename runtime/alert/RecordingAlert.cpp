/*
 * Keeps each request in a history and in an open queue, and answers from the front of that queue.
 * With an automatic button set, show() schedules answer() on a zero-delay timer, or calls it at
 * once when no runtime is current.
 */
#include "runtime/alert/RecordingAlert.h"

#include <algorithm>

#include "runtime/Runtime.h"

namespace rt {

RecordingAlert::~RecordingAlert() {
    if (Runtime::hasCurrent())
        for (TimerId id : _pending) Runtime::current().timers().cancel(id);
}

void RecordingAlert::show(const AlertRequest& request) {
    _shown.push_back(request);
    _open.push_back(request);
    if (!_automatic) return;
    if (!Runtime::hasCurrent()) {
        answer(*_automatic);
        return;
    }
    int index = *_automatic;
    auto id = std::make_shared<TimerId>(0);
    *id = Runtime::current().timers().setTimeout(0, [this, index, id] {
        std::erase(_pending, *id);
        answer(index);
    });
    _pending.push_back(*id);
}

bool RecordingAlert::answer(int buttonIndex) {
    if (_open.empty()) return false;
    const AlertRequest& front = _open.front();
    if (buttonIndex < 0 || buttonIndex > static_cast<int>(front.otherLabels.size())) return false;
    // Built before the erase because front refers into _open; dispatching last lets a listener
    // call show() again.
    AlertClosed closed{front.id, buttonIndex};
    _open.erase(_open.begin());
    _closed.dispatch(closed);
    return true;
}

void RecordingAlert::clear() {
    _shown.clear();
    _open.clear();
}

}  // namespace rt
