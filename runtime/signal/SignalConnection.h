#pragma once

#include <cstdint>
#include <memory>

namespace rt {

using SignalSlotId = std::uint64_t;

namespace signal_detail {
// The observer list of a signal as a connection sees it.
class SlotTableBase {
public:
    virtual ~SlotTableBase() = default;
    virtual bool removeSlot(SignalSlotId id) = 0;
    virtual bool hasSlot(SignalSlotId id) const = 0;
};
}  // namespace signal_detail

// Keeps one observer on a signal while it lives; disconnects when destroyed. Safe to outlive the
// signal, and to destroy from inside a dispatch.
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    SignalConnection(SignalConnection&& o) noexcept { *this = std::move(o); }
    SignalConnection& operator=(SignalConnection&& o) noexcept;
    ~SignalConnection() { disconnect(); }

    void disconnect();
    bool connected() const;
    SignalSlotId id() const { return _id; }

private:
    template <class...>
    friend class Signal;
    SignalConnection(std::weak_ptr<signal_detail::SlotTableBase> table, SignalSlotId id)
        : _table(std::move(table)), _id(id) {}
    std::weak_ptr<signal_detail::SlotTableBase> _table;
    SignalSlotId _id = 0;
};

}  // namespace rt
