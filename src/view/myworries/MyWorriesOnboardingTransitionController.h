#pragma once

#include <memory>

#include "src/controller/DefaultViewTransitionController.h"

namespace frettle {

// The first-time help rises from below the screen with a small overshoot and sinks back.
class MyWorriesOnboardingTransitionController : public DefaultViewTransitionController {
public:
    static constexpr double RISE_SECONDS = 0.7;
    static constexpr double RISE_OVERSHOOT = 0.6;
    static constexpr double SINK_SECONDS = 0.5;
    static constexpr double SINK_OVERSHOOT = 0.5;

    MyWorriesOnboardingTransitionController(DispatcherPtr dispatcher, AppViewPtr view);
    std::shared_ptr<rt::Animation> animationIn() override;
    std::shared_ptr<rt::Animation> animationOut() override;

protected:
    void onOpenStart() override;
};

}  // namespace frettle
