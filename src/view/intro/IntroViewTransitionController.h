#pragma once

#include "src/controller/DefaultViewTransitionController.h"

namespace frettle {

// The intro opens with the default fade. It closes by fading out when its pages are showing;
// when its sheet folded straight into the home screen's add button it stays fully visible
// (a 0.01 s tween to alpha 1) while the home screen takes the sheet over.
class IntroViewTransitionController : public DefaultViewTransitionController {
public:
    static constexpr double HELP_FADE_SECONDS = 0.3;
    static constexpr double HOLD_SECONDS = 0.01;

    using DefaultViewTransitionController::DefaultViewTransitionController;

    // Decided when first asked for, that is when the intro starts to close.
    std::shared_ptr<rt::Animation> animationOut() override;
};

}  // namespace frettle
