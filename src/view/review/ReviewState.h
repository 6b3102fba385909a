#pragma once

#include <memory>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "src/core/AppComponent.h"
#include "src/view/review/IReviewState.h"

namespace frettle {

class ReviewView;

// The shared base of the review states: every input ignored, and the screen, its asset, the
// state's name and the shared dispatcher at hand. The screen creates its states once and owns
// them; a state never outlives it.
class ReviewState : public IReviewState {
public:
    ReviewState(ReviewView& context, DispatcherPtr dispatcher, std::string name);
    ~ReviewState() override;

    void onEnter(IReviewState*) override {}
    void onExit(IReviewState*) override {}
    void onDragStart(const GestureControllerEvent&) override {}
    void onDragMove(const GestureControllerEvent&) override {}
    void onDragEnd(const GestureControllerEvent&) override {}
    void onGestureZoom(const rt::PinchEvent&) override {}
    void onTap(const GestureControllerEvent&) override {}
    void onWorryListUpdated(const AppEvent&) override {}
    void onWorryUpdated(const AppEvent&) override {}
    void onBack(const rt::Event*) override {}
    // Drops the screen, the asset and the dispatcher.
    void release() override;

    const std::string& name() const override { return _name; }
    std::string toString() const override;

    // Null after release.
    ReviewView* context() const { return _context; }
    const rt::DisplayContainerPtr& asset() const { return _asset; }
    const DispatcherPtr& dispatcher() const { return _dispatcher; }

protected:
    // Sends a sound or tracking request on the shared dispatcher, if there still is one.
    void send(rt::Event&& event) const;

private:
    ReviewView* _context;
    rt::DisplayContainerPtr _asset;
    DispatcherPtr _dispatcher;
    std::string _name;
};

}  // namespace frettle
