#pragma once

#include "runtime/tween/Prop.h"
#include "src/controller/DefaultViewTransitionController.h"

namespace frettle {

// Opens the home screen in one of two ways, decided when navigation first asks for the opening
// animation (the current screen then is the one being replaced): after an intro whose sheet
// folded straight into the add button, the screen is already fully there and only the badge and
// the add button's label fade in; otherwise the whole screen fades in. It closes almost at once.
// The My Worries panel fades together with the home screen (homeAlpha).
class HomeViewTransitionController : public DefaultViewTransitionController {
public:
    static constexpr double INTRO_HOLD_SECONDS = 0.01;
    static constexpr double INTRO_FADE_SECONDS = 0.3;
    static constexpr double FADE_IN_SECONDS = 0.5;
    static constexpr double CLOSE_SECONDS = 0.01;

    using DefaultViewTransitionController::DefaultViewTransitionController;

    double homeAlpha() const;
    // Sets the home screen's alpha, and the My Worries panel's while there are worries to list.
    void setHomeAlpha(double alpha);
    // The home screen's alpha when the opening starts; known once the opening animation is built.
    double startAlpha() const { return _startAlpha; }

    std::shared_ptr<rt::Animation> animationIn() override;
    std::shared_ptr<rt::Animation> animationOut() override;

protected:
    void onOpenStart() override;

private:
    rt::Prop homeAlphaTo(double alpha);
    double _startAlpha = 0;
};

}  // namespace frettle
