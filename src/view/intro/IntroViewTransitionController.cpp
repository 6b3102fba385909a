/*
 * Builds one paused closing tween per controller, cached on first request, choosing its length and
 * end alpha by whether the intro is displaying help.
 */
#include "src/view/intro/IntroViewTransitionController.h"

#include "runtime/tween/Tween.h"
#include "src/view/IIntroView.h"

namespace frettle {

std::shared_ptr<rt::Animation> IntroViewTransitionController::animationOut() {
    if (_animationOut) return _animationOut;
    auto* intro = dynamic_cast<const IIntroView*>(_view.get());
    // A view that is not an IIntroView counts as showing no pages.
    bool pages = intro && intro->isDisplayingHelp();
    _animationOut = rt::Tween::to(_view->view(), pages ? HELP_FADE_SECONDS : HOLD_SECONDS,
                                  {rt::Prop::alpha(pages ? 0 : 1)},
                                  {.playback = rt::Playback::Paused, .motion = rt::Motion::Brief});
    return _animationOut;
}

}  // namespace frettle
