#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/event/EventDispatcher.h"
#include "runtime/util/Connection.h"
#include "runtime/util/Log.h"

namespace rt {

using SignalSlotId = std::uint64_t;

// A typed observer list. Observers are called synchronously in the order they were added. The
// same object and method added twice count once. During a dispatch an observer may remove any
// observer (a removed one is not called afterwards) or add one (it first hears the next dispatch),
// and may even destroy the signal (the dispatch then stops).
//
//     Signal<const PeriodReport&> tick;
//     rt::Connection c = tick.connect([](const PeriodReport& r) { ... });  // ends with `c`
//     tick.add(sharedState, &State::onTick);  // held weakly, dropped once the state is gone
//     tick.dispatch(report);
template <class... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    Signal() : _table(std::make_shared<Table>()) {}
    ~Signal() { _table->close(); }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    SignalSlotId add(Slot fn) { return _table->insert(ListenerKey{}, std::move(fn), {}, false); }
    template <class T, class... M>
    SignalSlotId add(T* obj, void (T::*method)(M...)) {
        return addMember(obj, method);
    }
    template <class T, class... M>
    SignalSlotId add(const T* obj, void (T::*method)(M...) const) {
        return addMember(obj, method);
    }
    // Held weakly: never keeps the object alive, and is dropped once it is gone.
    template <class T, class... M>
    SignalSlotId add(const std::shared_ptr<T>& obj, void (T::*method)(M...)) {
        if (!obj) return nullObserver();
        T* raw = obj.get();
        return _table->insert(
            ListenerKey::of(raw, method), [raw, method](Args... a) { (raw->*method)(a...); }, obj,
            true);
    }

    // An observer that stays only as long as the returned connection.
    [[nodiscard]] Connection connect(Slot fn) { return connection(add(std::move(fn))); }
    template <class T, class... M>
    [[nodiscard]] Connection connect(T* obj, void (T::*method)(M...)) {
        return connection(add(obj, method));
    }

    bool remove(SignalSlotId id) { return _table->removeSlot(id); }
    template <class T, class... M>
    bool remove(T* obj, void (T::*method)(M...)) {
        return _table->removeKey(ListenerKey::of(obj, method));
    }
    template <class T, class... M>
    bool remove(const T* obj, void (T::*method)(M...) const) {
        return _table->removeKey(ListenerKey::of(obj, method));
    }
    void removeAll() { _table->removeAll(); }

    void dispatch(Args... args) {
        std::shared_ptr<Table> table = _table;  // an observer may destroy this signal
        DispatchDepth depth(*table);
        const std::size_t n = table->entries.size();
        for (std::size_t i = 0; i < n && !table->closed; ++i) {
            Entry& e = table->entries[i];
            if (e.removed) continue;
            std::shared_ptr<void> keep;
            if (e.weak) {
                keep = e.life.lock();
                if (!keep) {
                    auto gone = table->drop(e);
                    continue;
                }
            }
            std::shared_ptr<Slot> fn = e.fn;  // `e` may move while the observer runs
            (*fn)(args...);
        }
    }

    // Observers that would hear the next dispatch.
    std::size_t size() const {
        return static_cast<std::size_t>(
            std::count_if(_table->entries.begin(), _table->entries.end(),
                          [](const Entry& e) { return Table::live(e); }));
    }
    bool empty() const { return size() == 0; }
    bool has(SignalSlotId id) const { return _table->hasSlot(id); }

private:
    struct Entry {
        SignalSlotId id;
        ListenerKey key;
        std::shared_ptr<Slot> fn;
        std::weak_ptr<void> life;
        bool weak;
        bool removed;
    };

    struct Table final : ConnectionSource {
        std::vector<Entry> entries;
        int depth = 0;
        bool dirty = false;
        bool closed = false;
        SignalSlotId nextId = 1;

        SignalSlotId insert(const ListenerKey& key, Slot fn, std::weak_ptr<void> life, bool weak) {
            if (closed) return 0;
            if (!fn) {
                log::debug("signal: add() without a function ignored");
                return 0;
            }
            if (key.hasTag) {
                for (const Entry& e : entries)
                    if (live(e) && e.key == key) return e.id;
            }
            SignalSlotId id = nextId++;
            entries.push_back(Entry{id, key, std::make_shared<Slot>(std::move(fn)), std::move(life),
                                    weak, false});
            return id;
        }
        static bool live(const Entry& e) { return !e.removed && !(e.weak && e.life.expired()); }
        // Marks `e` removed and hands back its function, to be destroyed by the caller once the
        // table is consistent again: what the observer captured may own connections to this same
        // signal, which then disconnect as they go. Freed now rather than after the dispatch.
        [[nodiscard]] std::shared_ptr<Slot> drop(Entry& e) {
            e.removed = true;
            e.life.reset();
            dirty = true;
            return std::move(e.fn);
        }
        void compactIfIdle() {
            if (depth > 0 || !dirty) return;
            std::erase_if(entries, [](const Entry& e) { return e.removed; });
            dirty = false;
        }
        bool disconnect(std::uint64_t id) override { return removeSlot(id); }
        bool isConnected(std::uint64_t id) const override { return hasSlot(id); }
        bool removeSlot(SignalSlotId id) {
            for (Entry& e : entries) {
                if (e.id == id && !e.removed) {
                    auto gone = drop(e);
                    compactIfIdle();
                    return true;
                }
            }
            return false;
        }
        bool hasSlot(SignalSlotId id) const {
            for (const Entry& e : entries)
                if (e.id == id && !e.removed) return live(e);
            return false;
        }
        bool removeKey(const ListenerKey& key) {
            for (Entry& e : entries) {
                if (live(e) && e.key == key) {
                    auto gone = drop(e);
                    compactIfIdle();
                    return true;
                }
            }
            return false;
        }
        void removeAll() {
            std::vector<std::shared_ptr<Slot>> gone;
            for (Entry& e : entries)
                if (!e.removed) gone.push_back(drop(e));
            compactIfIdle();
        }
        void close() {
            closed = true;
            removeAll();
        }
    };

    struct DispatchDepth {
        explicit DispatchDepth(Table& t) : table(t) { ++table.depth; }
        ~DispatchDepth() {
            --table.depth;
            table.compactIfIdle();
        }
        Table& table;
    };

    template <class T, class Method>
    SignalSlotId addMember(T* obj, Method method) {
        if (!obj) return nullObserver();
        return _table->insert(
            ListenerKey::of(obj, method), [obj, method](Args... a) { (obj->*method)(a...); }, {},
            false);
    }
    static SignalSlotId nullObserver() {
        log::debug("signal: add() with a null observer ignored");
        return 0;
    }
    Connection connection(SignalSlotId id) {
        if (!id) return {};
        return Connection(std::weak_ptr<ConnectionSource>(_table), id);
    }

    std::shared_ptr<Table> _table;
};

}  // namespace rt
