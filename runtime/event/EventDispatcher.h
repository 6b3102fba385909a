#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/event/Event.h"
#include "runtime/util/Connection.h"

namespace rt {

using ListenerId = std::uint64_t;

// Identifies a listener for de-duplication: the same owner and tag on one type is added once.
struct ListenerKey {
    const void* owner = nullptr;
    std::array<unsigned char, 16> tag{};
    bool hasTag = false;

    template <class T, class M>
    static ListenerKey of(const T* obj, M method) {
        static_assert(sizeof(M) <= 16, "member pointer too large");
        ListenerKey k;
        k.owner = obj;
        std::memcpy(k.tag.data(), &method, sizeof(M));
        k.hasTag = true;
        return k;
    }
    bool operator==(const ListenerKey& o) const {
        return hasTag && o.hasTag && owner == o.owner && tag == o.tag;
    }
};

// Listeners are called synchronously, in the order added. A listener removed during a dispatch
// is not called afterwards; one added during a dispatch first hears the next event.
class EventDispatcher {
public:
    using Handler = std::function<void(Event&)>;

    EventDispatcher();
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    ListenerId addEventListener(const std::string& type, Handler handler,
                                const void* owner = nullptr);
    // De-duplicated by (obj, method): adding the same handler again for a type returns the first
    // id.
    template <class T, class E>
    ListenerId addEventListener(const std::string& type, T* obj, void (T::*method)(E&)) {
        return addKeyed(type, ListenerKey::of(obj, method),
                        [obj, method](Event& e) { (obj->*method)(e.as<E>()); });
    }
    ListenerId addKeyed(const std::string& type, const ListenerKey& key, Handler handler);

    bool removeEventListener(ListenerId id);
    template <class T, class E>
    bool removeEventListener(const std::string& type, T* obj, void (T::*method)(E&)) {
        return removeKeyed(type, ListenerKey::of(obj, method));
    }
    bool removeKeyed(const std::string& type, const ListenerKey& key);
    // Removes every listener registered with this owner (or keyed by it).
    void removeListenersOf(const void* owner);
    void removeAllListeners();

    // A listener whose lifetime ends with the returned connection.
    [[nodiscard]] Connection connect(const std::string& type, Handler handler);

    bool hasEventListener(const std::string& type) const;
    std::size_t listenerCount(const std::string& type) const;

    // Calls the listeners of this dispatcher. Returns false when the default was prevented.
    virtual bool dispatchEvent(Event& event);
    bool dispatchEvent(Event&& event) { return dispatchEvent(event); }

protected:
    // Calls this dispatcher's own listeners for the event, setting currentTarget.
    void invokeListeners(Event& event);
    // From now on the listeners of every type `forwards` accepts are kept by `target`: adding,
    // connecting, removing and counting them through this dispatcher, by any of its methods,
    // goes there (a wrapper of a platform object that sends its own events). Whoever calls this
    // keeps `target` alive as long as this dispatcher.
    void forwardListeners(EventDispatcher* target,
                          std::function<bool(const std::string&)> forwards);

private:
    struct Listener {
        ListenerId id;
        std::string type;
        ListenerKey key;
        std::shared_ptr<Handler> handler;
        bool removed = false;
    };
    struct Table final : ConnectionSource {
        std::vector<Listener> listeners;
        int dispatchDepth = 0;
        bool needsCompaction = false;
        void remove(ListenerId id);
        void compact();
        bool disconnect(std::uint64_t id) override;
        bool isConnected(std::uint64_t id) const override;
    };
    // The dispatcher that keeps the listeners of `type`: the forwarding target or this one.
    EventDispatcher& keeperOf(const std::string& type);
    const EventDispatcher& keeperOf(const std::string& type) const;

    std::shared_ptr<Table> _table;
    EventDispatcher* _forwardTarget = nullptr;
    std::function<bool(const std::string&)> _forwards;
    static ListenerId nextId();
};

}  // namespace rt
