#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "src/controller/IViewTransitionController.h"
#include "src/core/AppComponent.h"
#include "src/core/IUILockKeeper.h"
#include "src/toolkit/command/AsyncQueue.h"
#include "src/view/ViewClass.h"

namespace frettle {

namespace PresentMode {
inline const std::string REPLACE = "REPLACE";
inline const std::string MODAL = "MODAL";
}  // namespace PresentMode

// Keeps the stack of open screens and runs every change as a queue of transitions: the close
// transitions of the screens that go, top first, then the open transition of the new one.
// While a change runs, further requests are dropped. Also keeps the app-wide interface lock.
class NavigationController : public AppComponent, public IUILockKeeper {
public:
    NavigationController(DispatcherPtr dispatcher, rt::DisplayContainerPtr container);
    ~NavigationController() override;

    void presentView(const ViewClass& viewClass, const std::string& mode,
                     std::shared_ptr<const EventData> data = nullptr);
    void closeView(IAppView* view);
    AppViewPtr currentView() const;
    bool navEnabled() const { return _navEnabled; }
    bool getUIEnabled() const override { return _uiEnabled; }
    std::optional<std::string> currentViewFlurryTrackingId() const;
    std::optional<std::string> currentViewGATrackingId() const;

    const std::vector<ViewTransitionControllerPtr>& controllerStack() const {
        return _controllerStack;
    }
    const rt::DisplayContainerPtr& container() const { return _container; }
    void release() override;

private:
    void attachClose(const std::shared_ptr<IAsyncViewControllerCommand>& command,
                     const ViewTransitionControllerPtr& controller, bool reenable);
    void onSetUIEnabled(rt::Event& event);
    void listenTo(AsyncCommand& command, std::function<void()> onComplete);

    std::vector<ViewTransitionControllerPtr> _controllerStack;
    rt::DisplayContainerPtr _container;
    AsyncQueue _viewCommandQueue;
    bool _navEnabled = true;
    bool _uiEnabled = true;
    std::vector<const IAppComponent*> _uiLocks;
    rt::Connection _lockListener;
    // On the open and close commands of the changes in progress.
    std::vector<rt::Connection> _commandListeners;
};

}  // namespace frettle
