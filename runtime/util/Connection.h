#pragma once

#include <cstdint>
#include <memory>

namespace rt {

// What a connection is connected to: an observer list (an event dispatcher's listeners, a
// signal's observers) that hands out ids and may be gone before the connection is.
class ConnectionSource {
public:
    virtual ~ConnectionSource() = default;
    virtual bool disconnect(std::uint64_t id) = 0;
    virtual bool isConnected(std::uint64_t id) const = 0;
};

// Keeps one listener or observer in place while it lives and removes it when dropped or
// disconnected. Safe to outlive the source, and to drop from inside the source's dispatch (the
// listener is not called afterwards).
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<ConnectionSource> source, std::uint64_t id)
        : _source(std::move(source)), _id(id) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& o) noexcept { *this = std::move(o); }
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            disconnect();
            _source = std::move(o._source);
            _id = o._id;
            o._source.reset();
            o._id = 0;
        }
        return *this;
    }
    ~Connection() { disconnect(); }

    void disconnect() {
        if (auto s = _source.lock()) s->disconnect(_id);
        _source.reset();
        _id = 0;
    }
    bool connected() const {
        auto s = _source.lock();
        return s && s->isConnected(_id);
    }
    std::uint64_t id() const { return _id; }

private:
    std::weak_ptr<ConnectionSource> _source;
    std::uint64_t _id = 0;
};

}  // namespace rt
