/*
 * Runs a prepared animation as an asynchronous command: execute plays it, the animation's
 * completion callback leads to onComplete, and that lets go of the animation before the base class
 * reports the end.
 */
#include "src/command/AsyncViewControllerCommand.h"

namespace frettle {

AsyncViewControllerCommand::AsyncViewControllerCommand(std::shared_ptr<rt::Animation> animation,
                                                       IViewTransitionController* viewController)
    : _animation(std::move(animation)), _viewController(viewController) {}

AsyncViewControllerCommand::~AsyncViewControllerCommand() {
    // The callback holds a plain pointer to this command, and the animation may outlive it.
    if (_animation) _animation->setOnComplete(nullptr);
}

void AsyncViewControllerCommand::execute(rt::Event* event) {
    AbstractAsyncCommand::execute(event);
    if (!_animation) return;
    // The command may be dropped by its last owner inside its own completion.
    std::weak_ptr<rt::Animation> anim = _animation;
    _animation->setOnComplete([this, anim] {
        if (auto a = anim.lock(); a && a == _animation) onComplete();
    });
    _animation->play();
}

void AsyncViewControllerCommand::onComplete() {
    if (_animation) _animation->setOnComplete(nullptr);
    _animation.reset();
    AbstractAsyncCommand::onComplete();
}

}  // namespace frettle
