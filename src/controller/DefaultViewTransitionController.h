#pragma once

#include <memory>
#include <vector>

#include "runtime/tween/Animation.h"
#include "src/controller/IViewTransitionController.h"
#include "src/core/AppComponent.h"

namespace frettle {

// Fades a screen in (0.5 s) and out (0.3 s). Screens with their own transitions subclass it and
// replace the animations and hooks.
class DefaultViewTransitionController : public AppComponent,
                                        public virtual IViewTransitionController {
public:
    DefaultViewTransitionController(DispatcherPtr dispatcher, AppViewPtr view);
    ~DefaultViewTransitionController() override;

    AppViewPtr view() const override { return _view; }
    rt::DisplayContainerPtr container() const override { return _container; }
    void setContainer(rt::DisplayContainerPtr container) override {
        _container = std::move(container);
    }
    std::shared_ptr<IAsyncViewControllerCommand> open() override;
    std::shared_ptr<IAsyncViewControllerCommand> close() override;

    // Paused animations, created on first use and then reused.
    virtual std::shared_ptr<rt::Animation> animationIn();
    virtual std::shared_ptr<rt::Animation> animationOut();
    void setAnimationIn(std::shared_ptr<rt::Animation> a) { _animationIn = std::move(a); }
    void setAnimationOut(std::shared_ptr<rt::Animation> a) { _animationOut = std::move(a); }

    void release() override;
    std::optional<std::string> name() const override { return AppComponent::name(); }
    std::string toString() const override { return AppComponent::toString(); }

protected:
    virtual void onOpenStart();
    virtual void onOpenComplete();
    virtual void onCloseStart();
    virtual void onCloseComplete();
    virtual void displayView();

    AppViewPtr _view;
    rt::DisplayContainerPtr _container;
    std::shared_ptr<rt::Animation> _animationIn;
    std::shared_ptr<rt::Animation> _animationOut;
    bool _displayViewOnAppUnlock = false;

private:
    rt::Connection _unlockListener;
    // On the open and close commands this controller made.
    std::vector<rt::Connection> _commandListeners;
};

}  // namespace frettle
