#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/EventDispatcher.h"
#include "src/event/EventData.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/AppView.h"

namespace frettle {

// The first-time help for My Worries: a sheet that rises over the home screen and points at the
// toggle. The whole screen is one tap target; a tap closes it for good.
class MyWorriesOnboardingView : public AppView {
public:
    std::optional<std::string> flurryTrackingId() const override {
        return FlurryTrackingId::MY_WORRIES_HELP_SCREEN;
    }
    std::optional<std::string> gaTrackingId() const override {
        return GATrackingId::MY_WORRIES_HELP_SCREEN;
    }

    static inline const std::string ASSET = "MyWorriesOnboardingAsset";
    static inline const std::string GA_TAPPED = "Tapped";
    static inline const std::string GA_GOT_IT = "Got It";

    static constexpr double SHEET_TOP = 137;
    static constexpr double POINTER_SHARE = 50.0 / 750;
    static constexpr double POINTER_RIGHT = 36;
    static constexpr double GOT_IT_GAP = 112;

    // Presented with an empty record; it needs nothing from it.
    MyWorriesOnboardingView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~MyWorriesOnboardingView() override;

    void onViewDisplayed() override;
    std::shared_ptr<IViewTransitionController> getViewTransitionController() override;
    void release() override;

    const rt::DisplayContainerPtr& asset() const { return _asset; }

private:
    void onPress();

    rt::DisplayContainerPtr _asset;
    rt::Connection _press;
    bool _closing = false;
};

}  // namespace frettle
