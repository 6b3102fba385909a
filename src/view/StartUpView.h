#pragma once

#include <memory>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/EventDispatcher.h"
#include "runtime/time/Timers.h"
#include "src/event/EventData.h"
#include "src/layout/Constraint.h"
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
    // Over the launch picture the splash is there at once: the same picture, no fade.
    std::shared_ptr<IViewTransitionController> getViewTransitionController() override;

    // The splash's picture laid out for the current screen, drawn from the first frame while
    // the app starts; the splash replaces it without a visible change.
    static rt::DisplayContainerPtr createLaunchPicture();
    // Lays the picture out again, after the screen changed size.
    static void layOutLaunchPicture(const rt::DisplayContainerPtr& picture);

    static constexpr int SPLASH_MS = 1000;
    static constexpr const char* SYMBOL = "StartUpAsset";

private:
    // Where the logo sits, for the splash and the launch picture alike.
    static std::vector<Constraint> logoLayout(const rt::DisplayContainerPtr& root);
    void complete();
    rt::ScopedTimer _timer;
    rt::Connection _press;
    bool _completed = false;
};

}  // namespace frettle
