/*
 * Turns each request to show or close a screen into open and close commands on one queue, then
 * executes it. The stack is edited by completion listeners, not by the requests: a finished open
 * pushes its transition controller, a finished close erases and releases it. Navigation is
 * disabled while the queue runs, and the last command's listener enables it again, so a new
 * request starts from a settled stack. The interface lock is separate and follows SET_UI_ENABLED
 * events.
 */
#include "src/controller/NavigationController.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/util/Log.h"
#include "src/event/AppEvent.h"
#include "src/toolkit/command/AsyncCommandEvent.h"

namespace frettle {

NavigationController::NavigationController(DispatcherPtr dispatcher,
                                           rt::DisplayContainerPtr container)
    : AppComponent(std::move(dispatcher)), _container(std::move(container)) {
    // Qualified because the constructor's parameter hides the accessor of the same name and has
    // already been moved from.
    _lockListener = AppComponent::dispatcher()->connect(
        AppEvent::SET_UI_ENABLED, [this](rt::Event& e) { onSetUIEnabled(e); });
}

NavigationController::~NavigationController() {
    if (!released()) NavigationController::release();
}

void NavigationController::presentView(const ViewClass& viewClass, const std::string& mode,
                                       std::shared_ptr<const EventData> data) {
    if (!_navEnabled) {
        rt::log::debug("NavigationController aborted {} because enabled false", viewClass.name);
        return;
    }
    // A class without a build function, or one that builds something other than an IAppView, ends
    // in the throw below. Nothing is queued by then and navigation is still enabled.
    std::shared_ptr<IAppComponent> built =
        viewClass.build ? viewClass.build(dispatcher(), std::move(data)) : nullptr;
    auto view = std::dynamic_pointer_cast<IAppView>(built);
    if (!view)
        throw std::logic_error("Could not instantiate viewClass " + viewClass.name +
                               " as IAppView");

    // With any other mode the screens already open stay on the stack under the new one. The closes
    // do not re-enable navigation, since the open queued after them does.
    if (mode == PresentMode::REPLACE) {
        for (auto it = _controllerStack.rbegin(); it != _controllerStack.rend(); ++it) {
            auto command = (*it)->close();
            attachClose(command, *it, false);
            _viewCommandQueue.addCommand(command);
        }
    }
    ViewTransitionControllerPtr controller = view->getViewTransitionController();
    controller->setContainer(_container);
    auto open = controller->open();
    // Until the open completes, currentView() does not return the new screen.
    listenTo(*open, [this, controller] {
        _controllerStack.push_back(controller);
        _navEnabled = true;
    });
    _viewCommandQueue.addCommand(open);
    // Disabled before the run starts, so that a change that completes at once re-enables it.
    _navEnabled = false;
    _viewCommandQueue.execute();
}

void NavigationController::attachClose(const std::shared_ptr<IAsyncViewControllerCommand>& command,
                                       const ViewTransitionControllerPtr& controller,
                                       bool reenable) {
    // The handler holds its own shared pointer, so the controller is still alive for release()
    // after it has left the stack.
    listenTo(*command, [this, controller] {
        _controllerStack.erase(
            std::remove(_controllerStack.begin(), _controllerStack.end(), controller),
            _controllerStack.end());
        controller->release();
    });
    if (reenable) listenTo(*command, [this] { _navEnabled = true; });
}

void NavigationController::listenTo(AsyncCommand& command, std::function<void()> onComplete) {
    // Those of finished changes have gone with their commands.
    std::erase_if(_commandListeners, [](const rt::Connection& c) { return !c.connected(); });
    _commandListeners.push_back(command.connect(
        AsyncCommandEvent::COMPLETE, [fn = std::move(onComplete)](rt::Event&) { fn(); }));
}

void NavigationController::closeView(IAppView* view) {
    if (!_navEnabled) return;
    if (!view) {
        rt::log::debug("NavigationController error: Cannot close null view");
        return;
    }
    // Checked before anything is queued: the loop below stops only at this view, so without a
    // match it would close every screen.
    bool found = std::any_of(
        _controllerStack.begin(), _controllerStack.end(),
        [view](const ViewTransitionControllerPtr& c) { return c->view().get() == view; });
    if (!found) {
        rt::log::debug("NavigationController error: View to close ({}) not found in open view "
                       "controllers stack",
                       view->toString());
        return;
    }
    // Copy: the close handlers change the stack as the commands complete.
    auto stack = _controllerStack;
    // Screens above the view close with it. With A, B, C open and B to close, C goes first, then
    // B, whose completion re-enables navigation; A stays.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        bool last = (*it)->view().get() == view;
        auto command = (*it)->close();
        attachClose(command, *it, last);
        _viewCommandQueue.addCommand(command);
        if (last) break;
    }
    _navEnabled = false;
    _viewCommandQueue.execute();
}

AppViewPtr NavigationController::currentView() const {
    if (_controllerStack.empty()) return nullptr;
    return _controllerStack.back()->view();
}

std::optional<std::string> NavigationController::currentViewFlurryTrackingId() const {
    auto view = currentView();
    return view ? view->flurryTrackingId() : std::nullopt;
}

std::optional<std::string> NavigationController::currentViewGATrackingId() const {
    auto view = currentView();
    return view ? view->gaTrackingId() : std::nullopt;
}

void NavigationController::onSetUIEnabled(rt::Event& event) {
    auto& app = event.as<AppEvent>();
    const IAppComponent* sender = app.appComponent();
    bool enabled = app.requireData().boolean("enabled");
    // Each sender holds at most one lock, however often it disables. If two senders disable, both
    // must enable before the interface is unlocked; an enable from a sender without a lock changes
    // nothing.
    auto it = std::find(_uiLocks.begin(), _uiLocks.end(), sender);
    if (!enabled) {
        if (it == _uiLocks.end()) _uiLocks.push_back(sender);
    } else if (it != _uiLocks.end()) {
        _uiLocks.erase(it);
    }
    _uiEnabled = _uiLocks.empty();
}

void NavigationController::release() {
    // The listeners go first because their handlers edit the stack that is walked below, top
    // screen first.
    _lockListener.disconnect();
    _commandListeners.clear();
    _viewCommandQueue.removeAll();
    for (auto it = _controllerStack.rbegin(); it != _controllerStack.rend(); ++it) {
        if (auto v = (*it)->view()) v->release();
        (*it)->release();
    }
    _controllerStack.clear();
    AppComponent::release();
}

}  // namespace frettle
