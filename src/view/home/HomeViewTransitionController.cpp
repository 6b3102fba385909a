/*
 * Fades the home screen in and out through one custom property, homeAlpha, which also carries the
 * My Worries panel. The opening animation is built once, from whichever screen is current at that
 * moment, and building it also sets the alpha that onOpenStart applies. So animationIn has to run
 * before the opening starts.
 */
#include "src/view/home/HomeViewTransitionController.h"

#include "runtime/tween/Timeline.h"
#include "runtime/tween/Tween.h"
#include "src/controller/NavigationController.h"
#include "src/core/Registries.h"
#include "src/model/WorryList.h"
#include "src/view/IIntroView.h"
#include "src/view/home/HomeView.h"

namespace frettle {

double HomeViewTransitionController::homeAlpha() const { return _view->view()->alpha(); }

// With no worries the panel is left exactly as it was, neither shown nor hidden. Otherwise alpha 0
// also makes it invisible, and anything above 0 brings it back.
void HomeViewTransitionController::setHomeAlpha(double alpha) {
    _view->view()->setAlpha(alpha);
    auto* worries = modelAs<WorryList>(ModelList::WORRY_LIST);
    auto* panel = viewAs<IAppView>(ViewList::MY_WORRIES);
    if (!worries || !panel || worries->size() == 0) return;
    const auto& root = panel->view();
    root->setVisible(alpha > 0);
    root->setAlpha(alpha);
}

rt::Prop HomeViewTransitionController::homeAlphaTo(double alpha) {
    // Both callbacks capture this controller, so an animation using the property must not run
    // after the controller is gone.
    return rt::Prop::custom(
        "homeAlpha", [this] { return homeAlpha(); }, [this](double a) { setHomeAlpha(a); }, alpha);
}

std::shared_ptr<rt::Animation> HomeViewTransitionController::animationIn() {
    // Later calls get the same animation, even if another screen has become current since.
    if (_animationIn) return _animationIn;
    auto* home = dynamic_cast<HomeView*>(_view.get());
    auto* nav = controllerAs<NavigationController>(ControllerList::ROOT_NAV);
    AppViewPtr replaced = nav ? nav->currentView() : nullptr;
    auto* intro = dynamic_cast<IIntroView*>(replaced.get());
    // An intro that is displaying help takes the ordinary fade.
    bool fromIntroSheet = intro && !intro->isDisplayingHelp();
    auto root = _view->view();
    rt::DisplayObjectPtr badge =
        home ? std::static_pointer_cast<rt::DisplayObject>(home->worryButton()) : nullptr;
    rt::DisplayObjectPtr addLabel =
        home ? home->addButton()->clip()->part("content.label") : nullptr;

    auto tl = rt::Timeline::create({.playback = rt::Playback::Paused, .motion = rt::Motion::Brief});
    if (fromIntroSheet) {
        // The intro's sheet is already in the add button's place: the screen is there at once.
        _startAlpha = 1;
        tl->to(root, INTRO_HOLD_SECONDS, {homeAlphaTo(1)}, 0);
        if (badge) tl->to(badge, INTRO_FADE_SECONDS, {rt::Prop::alpha(1)}, 0);
        if (addLabel) tl->to(addLabel, INTRO_FADE_SECONDS, {rt::Prop::alpha(1)}, 0);
    } else {
        _startAlpha = 0;
        // This branch has no tween for the badge or the label, so a lower alpha left on them would
        // last after the screen has faded in.
        if (badge) badge->setAlpha(1);
        if (addLabel) addLabel->setAlpha(1);
        tl->to(root, FADE_IN_SECONDS, {homeAlphaTo(1)}, 0);
    }
    _animationIn = tl;
    return _animationIn;
}

std::shared_ptr<rt::Animation> HomeViewTransitionController::animationOut() {
    if (!_animationOut)
        _animationOut =
            rt::Tween::to(_view->view(), CLOSE_SECONDS, {homeAlphaTo(0)},
                          {.playback = rt::Playback::Paused, .motion = rt::Motion::Brief});
    return _animationOut;
}

void HomeViewTransitionController::onOpenStart() {
    DefaultViewTransitionController::onOpenStart();
    setHomeAlpha(_startAlpha);
}

}  // namespace frettle
