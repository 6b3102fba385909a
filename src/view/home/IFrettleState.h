#pragma once

#include <string>

#include "src/event/FrettleSignalData.h"

namespace rt {
class Event;
}

namespace frettle {

// One look and behaviour of the home screen's Frettle badge (locked, unlocked, ready).
class IFrettleState {
public:
    virtual ~IFrettleState() = default;
    virtual const std::string& name() const = 0;
    // The state becomes current; `oldState` may be null.
    virtual void onEnter(IFrettleState* oldState) = 0;
    // The state stops being current.
    virtual void onExit(IFrettleState* newState) = 0;
    // The period clock's report, once a second.
    virtual void onFrettleSignal(const FrettleSignalData& data) = 0;
    // The badge was pressed while the interface is enabled.
    virtual void onButton(rt::Event* event) = 0;
    virtual void release() = 0;
};

}  // namespace frettle
