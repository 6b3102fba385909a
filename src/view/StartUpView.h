#pragma once

#include <memory>

#include "runtime/event/EventDispatcher.h"
#include "runtime/time/Timers.h"
#include "src/event/EventData.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/AppView.h"

namespace frettle {

// The splash: the logo on the page background for a second, or until the first press; then
// START_UP_COMPLETE, exactly once.
class StartUpView : public AppView {
public:
    std::optional<std::string> flurryTrackingId() const override {
        return FlurryTrackingId::SPLASH_SCREEN;
    }
    std::optional<std::string> gaTrackingId() const override { return GATrackingId::SPLASH_SCREEN; }
    bool leavesAppOnBack() const override { return true; }

    StartUpView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~StartUpView() override;

    // No back-key handling of its own: the key is left to the platform.
    void onViewDisplayed() override;
    void release() override;

    static constexpr int SPLASH_MS = 1000;

private:
    void complete();
    rt::ScopedTimer _timer;
    rt::Connection _press;
    bool _completed = false;
};

}  // namespace frettle
