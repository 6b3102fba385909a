/*
 * Supplies a paused slide up and a paused slide down for the view's root, each built once and
 * cached. onOpenStart() has to run before the opening tween plays, as it puts the root at the
 * tween's starting place.
 */
#include "src/view/myworries/MyWorriesOnboardingTransitionController.h"

#include "runtime/tween/Tween.h"
#include "src/device/Device.h"
#include "src/event/SoundEvent.h"

namespace frettle {

namespace {
double stageHeight() { return Device::currentDevice().stageRect().height; }
}  // namespace

MyWorriesOnboardingTransitionController::MyWorriesOnboardingTransitionController(
    DispatcherPtr dispatcher, AppViewPtr view)
    : DefaultViewTransitionController(std::move(dispatcher), std::move(view)) {}

std::shared_ptr<rt::Animation> MyWorriesOnboardingTransitionController::animationIn() {
    if (!_animationIn)
        _animationIn = rt::Tween::to(
            _view->view(), RISE_SECONDS, {rt::Prop::y(0)},
            {.ease = rt::Ease::backOut(RISE_OVERSHOOT), .playback = rt::Playback::Paused});
    return _animationIn;
}

std::shared_ptr<rt::Animation> MyWorriesOnboardingTransitionController::animationOut() {
    // The stage height is read once, on the first request; a height of 1334 sinks the root from 0
    // to 1334.
    if (!_animationOut)
        _animationOut = rt::Tween::to(
            _view->view(), SINK_SECONDS, {rt::Prop::y(stageHeight())},
            {.ease = rt::Ease::backIn(SINK_OVERSHOOT), .playback = rt::Playback::Paused});
    return _animationOut;
}

void MyWorriesOnboardingTransitionController::onOpenStart() {
    DefaultViewTransitionController::onOpenStart();
    const auto& root = _view->view();
    // The tweens move only y, so full opacity is set here, after the base class's own opening
    // step.
    root->setAlpha(1);
    root->setY(stageHeight());
    if (auto& d = dispatcher()) d->dispatchEvent(SoundEvent::play(SoundEvent::CONTEXTUAL_HELP));
}

}  // namespace frettle
