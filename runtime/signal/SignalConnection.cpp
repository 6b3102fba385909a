/*
 * Detaches an observer through a weak handle on its signal's table, doing nothing once that table
 * is gone.
 */
#include "runtime/signal/SignalConnection.h"

namespace rt {

SignalConnection& SignalConnection::operator=(SignalConnection&& o) noexcept {
    if (this != &o) {
        // Leaves the slot held so far, which overwriting would keep connected.
        disconnect();
        _table = std::move(o._table);
        _id = o._id;
        o._table.reset();
        o._id = 0;
    }
    return *this;
}

void SignalConnection::disconnect() {
    if (auto t = _table.lock()) t->removeSlot(_id);
    _table.reset();
    _id = 0;
}

bool SignalConnection::connected() const {
    auto t = _table.lock();
    return t && t->hasSlot(_id);
}

}  // namespace rt
