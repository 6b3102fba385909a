#pragma once

#include <stdexcept>
#include <string>
#include <typeinfo>

namespace rt {

class EventDispatcher;

enum class EventPhase { None, AtTarget, Bubbling };

// An event with a string type. Subclasses carry payloads; listeners read them with as<T>().
class Event {
public:
    explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
        : _type(std::move(type)), _bubbles(bubbles), _cancelable(cancelable) {}
    virtual ~Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    const std::string& type() const { return _type; }
    bool bubbles() const { return _bubbles; }
    bool cancelable() const { return _cancelable; }

    EventDispatcher* target() const { return _target; }
    EventDispatcher* currentTarget() const { return _currentTarget; }
    EventPhase phase() const { return _phase; }

    // No listener of a later dispatcher in the chain sees the event.
    void stopPropagation() { _propagationStopped = true; }
    // No further listener at all sees the event, not even on the current dispatcher.
    void stopImmediatePropagation() {
        _propagationStopped = true;
        _immediateStopped = true;
    }
    bool isPropagationStopped() const { return _propagationStopped; }
    bool isImmediatePropagationStopped() const { return _immediateStopped; }

    // Asks the platform not to take its default action (the back key leaving the app).
    void preventDefault() {
        if (_cancelable) _defaultPrevented = true;
    }
    bool isDefaultPrevented() const { return _defaultPrevented; }

    template <class T>
    T& as() {
        if (auto* p = dynamic_cast<T*>(this)) return *p;
        throw std::logic_error("Event '" + _type + "' is not a " + typeid(T).name());
    }
    template <class T>
    const T& as() const {
        if (auto* p = dynamic_cast<const T*>(this)) return *p;
        throw std::logic_error("Event '" + _type + "' is not a " + typeid(T).name());
    }

private:
    friend class EventDispatcher;
    friend class DisplayObject;
    std::string _type;
    bool _bubbles;
    bool _cancelable;
    bool _propagationStopped = false;
    bool _immediateStopped = false;
    bool _defaultPrevented = false;
    EventDispatcher* _target = nullptr;
    EventDispatcher* _currentTarget = nullptr;
    EventPhase _phase = EventPhase::None;
};

}  // namespace rt
