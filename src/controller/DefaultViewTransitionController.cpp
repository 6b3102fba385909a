/*
 * Takes a screen onto the display and off again through commands. open() and close() each pair an
 * animation with a new command and listen for its START and COMPLETE. Opening adds the root at
 * alpha 0, fades it in and then tells the view it is displayed; closing fades it out and then
 * releases the view. If the app is locked when the fade-in ends, that last opening step waits for
 * APP_UNLOCKED.
 */
#include "src/controller/DefaultViewTransitionController.h"

#include <stdexcept>

#include "runtime/tween/Tween.h"
#include "src/core/IAppLockState.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/toolkit/command/AsyncCommandEvent.h"

namespace frettle {

DefaultViewTransitionController::DefaultViewTransitionController(DispatcherPtr dispatcher,
                                                                 AppViewPtr view)
    : AppComponent(std::move(dispatcher)), _view(std::move(view)) {
    if (auto& d = AppComponent::dispatcher()) {
        _unlockListener = d->connect(AppEvent::APP_UNLOCKED, [this](rt::Event&) {
            // An unlock matters only if onOpenComplete() left a display pending. The flag is
            // cleared first, so the next unlock does not display the view a second time.
            if (!_displayViewOnAppUnlock) return;
            _displayViewOnAppUnlock = false;
            displayView();
        });
    }
}

DefaultViewTransitionController::~DefaultViewTransitionController() {
    if (!released()) DefaultViewTransitionController::release();
}

std::shared_ptr<rt::Animation> DefaultViewTransitionController::animationIn() {
    // An animation given through setAnimationIn() beforehand is used as it is; the default is
    // built only when there is none.
    if (!_animationIn)
        _animationIn =
            rt::Tween::to(_view->view(), 0.5, {rt::Prop::alpha(1)},
                          {.playback = rt::Playback::Paused, .motion = rt::Motion::Brief});
    return _animationIn;
}

std::shared_ptr<rt::Animation> DefaultViewTransitionController::animationOut() {
    if (!_animationOut)
        _animationOut =
            rt::Tween::to(_view->view(), 0.3, {rt::Prop::alpha(0)},
                          {.playback = rt::Playback::Paused, .motion = rt::Motion::Brief});
    return _animationOut;
}

std::shared_ptr<IAsyncViewControllerCommand> DefaultViewTransitionController::open() {
    // Checked when the command is made, not when it starts. A view that already has a parent
    // throws std::logic_error; close() demands the opposite.
    if (_view->view()->parent()) throw std::logic_error("view is already on the display list");
    auto command = std::make_shared<AsyncViewControllerCommand>(animationIn(), this);
    _commandListeners.push_back(
        command->connect(AsyncCommandEvent::START, [this](rt::Event&) { onOpenStart(); }));
    _commandListeners.push_back(
        command->connect(AsyncCommandEvent::COMPLETE, [this](rt::Event&) { onOpenComplete(); }));
    return command;
}

std::shared_ptr<IAsyncViewControllerCommand> DefaultViewTransitionController::close() {
    if (!_view->view()->parent()) throw std::logic_error("view is not on the display list");
    auto command = std::make_shared<AsyncViewControllerCommand>(animationOut(), this);
    _commandListeners.push_back(
        command->connect(AsyncCommandEvent::START, [this](rt::Event&) { onCloseStart(); }));
    _commandListeners.push_back(
        command->connect(AsyncCommandEvent::COMPLETE, [this](rt::Event&) { onCloseComplete(); }));
    return command;
}

void DefaultViewTransitionController::onOpenStart() {
    const auto& root = _view->view();
    root->setCompositeAsLayer(true);
    // Starting from 0 gives the fade to alpha 1 its full range, and setting it before addChild()
    // keeps the root from appearing opaque.
    root->setAlpha(0);
    root->setVisible(true);
    if (_container) _container->addChild(root);
}

void DefaultViewTransitionController::onOpenComplete() {
    // With no APP_LOCK controller the cast yields null and the view is displayed at once. While
    // locked, the root is already in the container, but onViewDisplayed() is held back.
    auto* lock = dynamic_cast<IAppLockState*>(getController(ControllerList::APP_LOCK));
    if (lock && lock->locked()) {
        _displayViewOnAppUnlock = true;
        return;
    }
    displayView();
}

void DefaultViewTransitionController::displayView() {
    _view->onViewDisplayed();
    // The screen may have been released by what it did on display.
    if (auto* component = dynamic_cast<AppComponent*>(_view.get());
        component && component->released())
        return;
    _view->view()->setCompositeAsLayer(false);
}

void DefaultViewTransitionController::onCloseStart() { _view->view()->setCompositeAsLayer(true); }

void DefaultViewTransitionController::onCloseComplete() { _view->release(); }

void DefaultViewTransitionController::release() {
    _unlockListener.disconnect();
    _commandListeners.clear();
    // Commands handed out earlier were given these same animations, so dropping the pointers alone
    // might not stop them.
    if (_animationIn) _animationIn->kill();
    if (_animationOut) _animationOut->kill();
    _animationIn.reset();
    _animationOut.reset();
    AppComponent::release();
}

}  // namespace frettle
