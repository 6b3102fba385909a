/*
 * Stores listeners in a shared table and calls them for events. The table is held by shared_ptr
 * because it can outlive the dispatcher: a running dispatch keeps it alive, while connections only
 * watch it through weak pointers. Removal marks an entry, and compact() drops marked entries once
 * no dispatch is running on the table. Types accepted by the forwarding predicate are registered
 * with another dispatcher, and keeperOf() makes that choice.
 */
#include "runtime/event/EventDispatcher.h"

#include <algorithm>
#include <atomic>

namespace rt {

// One counter serves all dispatchers, so an id from one never matches a listener in another. Ids
// start at 1.
ListenerId EventDispatcher::nextId() {
    static std::atomic<ListenerId> counter{0};
    return ++counter;
}

EventDispatcher::EventDispatcher() : _table(std::make_shared<Table>()) {}

EventDispatcher::~EventDispatcher() {
    // A dispatch in progress on this dispatcher must not call further listeners.
    removeAllListeners();
}

void EventDispatcher::Table::remove(ListenerId id) {
    for (auto& l : listeners) {
        if (l.id == id && !l.removed) {
            l.removed = true;
            needsCompaction = true;
        }
    }
    if (dispatchDepth == 0) compact();
}

// Keeps the order of the surviving listeners, which is the order they are called in.
void EventDispatcher::Table::compact() {
    if (!needsCompaction) return;
    // The removed handlers die only once the list is whole again: what they captured may own
    // connections to this same list, which then remove themselves as they go.
    std::vector<Listener> kept, removed;
    kept.reserve(listeners.size());
    for (auto& l : listeners) (l.removed ? removed : kept).push_back(std::move(l));
    listeners = std::move(kept);
    // Cleared before `removed` is destroyed at the end of the scope, so a handler's destructor
    // that calls remove() can start a compaction of its own.
    needsCompaction = false;
}

void EventDispatcher::forwardListeners(EventDispatcher* target,
                                       std::function<bool(const std::string&)> forwards) {
    // Forwarding to itself would make the add and remove methods call themselves without end, so
    // it counts as no target. Listeners already in the table are not moved.
    _forwardTarget = target != this ? target : nullptr;
    _forwards = std::move(forwards);
}

EventDispatcher& EventDispatcher::keeperOf(const std::string& type) {
    return _forwardTarget && _forwards && _forwards(type) ? *_forwardTarget : *this;
}

const EventDispatcher& EventDispatcher::keeperOf(const std::string& type) const {
    return _forwardTarget && _forwards && _forwards(type) ? *_forwardTarget : *this;
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Handler handler,
                                             const void* owner) {
    if (auto& keeper = keeperOf(type); &keeper != this)
        return keeper.addEventListener(type, std::move(handler), owner);
    // The key gets an owner but no tag, and untagged keys never compare equal: adding the same
    // handler twice gives two listeners. The owner serves removeListenersOf().
    ListenerKey key;
    key.owner = owner;
    ListenerId id = nextId();
    _table->listeners.push_back(
        {id, type, key, std::make_shared<Handler>(std::move(handler)), false});
    return id;
}

ListenerId EventDispatcher::addKeyed(const std::string& type, const ListenerKey& key,
                                     Handler handler) {
    if (auto& keeper = keeperOf(type); &keeper != this)
        return keeper.addKeyed(type, key, std::move(handler));
    // On a match the new handler is dropped and the first registration keeps its place in the call
    // order.
    for (auto& l : _table->listeners) {
        if (!l.removed && l.type == type && l.key == key) return l.id;
    }
    ListenerId id = nextId();
    _table->listeners.push_back(
        {id, type, key, std::make_shared<Handler>(std::move(handler)), false});
    return id;
}

bool EventDispatcher::removeEventListener(ListenerId id) {
    bool found = std::any_of(_table->listeners.begin(), _table->listeners.end(),
                             [id](const Listener& l) { return l.id == id && !l.removed; });
    if (found) _table->remove(id);
    // An id does not tell its type, so keeperOf() cannot be asked; the own table is searched
    // first, then the target.
    if (!found && _forwardTarget) return _forwardTarget->removeEventListener(id);
    return found;
}

bool EventDispatcher::removeKeyed(const std::string& type, const ListenerKey& key) {
    if (auto& keeper = keeperOf(type); &keeper != this) return keeper.removeKeyed(type, key);
    for (auto& l : _table->listeners) {
        if (!l.removed && l.type == type && l.key == key) {
            // remove() may compact and replace the vector being looped over, so `l` must not be
            // used after this call and the loop has to end here.
            _table->remove(l.id);
            return true;
        }
    }
    return false;
}

void EventDispatcher::removeListenersOf(const void* owner) {
    // A null owner would match the listeners that were added without one.
    if (!owner) return;
    if (_forwardTarget) _forwardTarget->removeListenersOf(owner);
    for (auto& l : _table->listeners) {
        if (!l.removed && l.key.owner == owner) {
            l.removed = true;
            _table->needsCompaction = true;
        }
    }
    // Waits until the loop is done, because compacting replaces the vector it walks.
    if (_table->dispatchDepth == 0) _table->compact();
}

void EventDispatcher::removeAllListeners() {
    for (auto& l : _table->listeners) l.removed = true;
    _table->needsCompaction = true;
    if (_table->dispatchDepth == 0) _table->compact();
}

Connection EventDispatcher::connect(const std::string& type, Handler handler) {
    // The connection has to watch the table that holds the id, so a forwarded type is connected by
    // its keeper and not paired with this table.
    if (auto& keeper = keeperOf(type); &keeper != this)
        return keeper.connect(type, std::move(handler));
    ListenerId id = addEventListener(type, std::move(handler));
    return Connection(std::weak_ptr<ConnectionSource>(_table), id);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return listenerCount(type) > 0;
}

std::size_t EventDispatcher::listenerCount(const std::string& type) const {
    if (const auto& keeper = keeperOf(type); &keeper != this) return keeper.listenerCount(type);
    return static_cast<std::size_t>(
        std::count_if(_table->listeners.begin(), _table->listeners.end(),
                      [&](const Listener& l) { return !l.removed && l.type == type; }));
}

void EventDispatcher::invokeListeners(Event& event) {
    // Keep the table alive even if a listener destroys this dispatcher.
    std::shared_ptr<Table> table = _table;
    struct Snapshot {
        ListenerId id;
        std::shared_ptr<Handler> handler;
    };
    // Handlers are shared with the snapshot, so one that removes itself stays alive while it runs.
    // Listeners added during the dispatch are not in it.
    std::vector<Snapshot> snapshot;
    for (auto& l : table->listeners) {
        if (!l.removed && l.type == event.type()) snapshot.push_back({l.id, l.handler});
    }
    if (snapshot.empty()) return;
    event._currentTarget = this;
    ++table->dispatchDepth;
    // Runs on exceptions too. With a nested dispatch on the same table the depth goes 1, 2, 1, 0,
    // and only the last step compacts.
    struct DepthGuard {
        Table& t;
        ~DepthGuard() {
            if (--t.dispatchDepth == 0) t.compact();
        }
    } guard{*table};
    for (auto& s : snapshot) {
        if (event.isImmediatePropagationStopped()) break;
        // Looked up again before each call: if the first listener removes the second, the second
        // is still in the snapshot but must not run. The loop uses `table`, not members, since a
        // listener may have destroyed this dispatcher.
        bool stillThere =
            std::any_of(table->listeners.begin(), table->listeners.end(),
                        [&](const Listener& l) { return l.id == s.id && !l.removed; });
        if (!stillThere) continue;
        (*s.handler)(event);
    }
}

bool EventDispatcher::dispatchEvent(Event& event) {
    event._target = this;
    event._phase = EventPhase::AtTarget;
    invokeListeners(event);
    event._phase = EventPhase::None;
    // Reads only the event, because this dispatcher may be gone by now.
    return !event.isDefaultPrevented();
}

bool EventDispatcher::Table::disconnect(std::uint64_t id) {
    // Asked first, since remove() does not report whether it found a live listener.
    bool had = isConnected(id);
    remove(id);
    return had;
}

bool EventDispatcher::Table::isConnected(std::uint64_t id) const {
    return std::any_of(listeners.begin(), listeners.end(),
                       [&](const Listener& l) { return l.id == id && !l.removed; });
}

}  // namespace rt
