/*
 * Opens the view without a visible fade: onOpenStart makes the root opaque and visible at once, so
 * the hundredth-of-a-second tween to full alpha from animationIn has nothing left to change.
 */
#include "src/view/addworry/AddWorryViewTransitionController.h"

#include "runtime/tween/Tween.h"

namespace frettle {

AddWorryViewTransitionController::AddWorryViewTransitionController(DispatcherPtr dispatcher,
                                                                   AppViewPtr view)
    : DefaultViewTransitionController(std::move(dispatcher), std::move(view)) {}

std::shared_ptr<rt::Animation> AddWorryViewTransitionController::animationIn() {
    // Created paused on the first call and kept, so later calls return the same tween.
    if (!_animationIn)
        _animationIn =
            rt::Tween::to(_view->view(), OPEN_SECONDS, {rt::Prop::alpha(1)},
                          {.playback = rt::Playback::Paused, .motion = rt::Motion::Brief});
    return _animationIn;
}

void AddWorryViewTransitionController::onOpenStart() {
    const auto& root = _view->view();
    root->setCompositeAsLayer(true);
    root->setAlpha(1);
    root->setVisible(true);
    if (_container) _container->addChild(root);
}

}  // namespace frettle
