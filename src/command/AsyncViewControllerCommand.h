#pragma once

#include <memory>

#include "runtime/tween/Animation.h"
#include "src/toolkit/command/AbstractAsyncCommand.h"

namespace frettle {

class IViewTransitionController;

class IAsyncViewControllerCommand : public virtual AsyncCommand {
public:
    // The transition controller that created the command.
    virtual IViewTransitionController* viewController() const = 0;
};

// Plays one prepared (paused) animation of a screen and completes when it ends. The animation
// is used once; afterwards the command holds no reference to it.
class AsyncViewControllerCommand : public AbstractAsyncCommand, public IAsyncViewControllerCommand {
public:
    AsyncViewControllerCommand(std::shared_ptr<rt::Animation> animation,
                               IViewTransitionController* viewController);
    ~AsyncViewControllerCommand() override;

    void execute(rt::Event* event = nullptr) override;
    void onComplete() override;
    bool running() const override { return AbstractAsyncCommand::running(); }
    IViewTransitionController* viewController() const override { return _viewController; }
    const std::shared_ptr<rt::Animation>& animation() const { return _animation; }

private:
    std::shared_ptr<rt::Animation> _animation;
    IViewTransitionController* _viewController;
};

}  // namespace frettle
