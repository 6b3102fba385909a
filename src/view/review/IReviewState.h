#pragma once

#include <string>

namespace rt {
class Event;
class PinchEvent;
}  // namespace rt

namespace frettle {

class AppEvent;
class GestureControllerEvent;

// One mode of the review screen. The screen routes every input to the current state, which
// decides what it means; inputs a state has no use for are ignored by it.
class IReviewState {
public:
    virtual ~IReviewState() = default;

    // `oldState` / `newState` may be null (the first state has none before it).
    virtual void onEnter(IReviewState* oldState) = 0;
    virtual void onExit(IReviewState* newState) = 0;
    virtual void onDragStart(const GestureControllerEvent& event) = 0;
    virtual void onDragMove(const GestureControllerEvent& event) = 0;
    virtual void onDragEnd(const GestureControllerEvent& event) = 0;
    virtual void onGestureZoom(const rt::PinchEvent& event) = 0;
    virtual void onTap(const GestureControllerEvent& event) = 0;
    virtual void onWorryListUpdated(const AppEvent& event) = 0;
    virtual void onWorryUpdated(const AppEvent& event) = 0;
    // `event` is null for the platform back key.
    virtual void onBack(const rt::Event* event) = 0;
    virtual void release() = 0;

    virtual const std::string& name() const = 0;
    // "[ ReviewState name=ReviewStateItemOpen ]".
    virtual std::string toString() const = 0;
};

}  // namespace frettle
