/*
 * Runs the life of a view: it waits for the first placement on the stage, lays the view out then,
 * and lays it out again on each resize event. Listeners on the app dispatcher track which menu or
 * help view is open, and the stage's back key is routed to one of those or to the current screen.
 * Releasing drops the listeners, the layout data and the visual root, after which the view cannot
 * be used.
 */
#include "src/view/AppView.h"

#include <stdexcept>

#include "runtime/Runtime.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/event/InputEvents.h"
#include "runtime/util/Log.h"
#include "src/controller/DefaultViewTransitionController.h"
#include "src/controller/NavigationController.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"

namespace frettle {

AppView::AppView(DispatcherPtr dispatcher, rt::DisplayObjectPtr view)
    : AppComponent(std::move(dispatcher)), _view(std::move(view)) {
    // A null root is refused here, so a null _view later on means that the view was released.
    if (!_view) throw std::invalid_argument("AppView needs a visual root");
    _firstPlacement = _view->connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event& e) {
        // The same event can arrive from a child of the root; those are ignored, and the listener
        // stays until the root itself is placed.
        if (e.target() != _view.get()) return;
        _firstPlacement.disconnect();
        if (!_constraintsApplied) {
            _constraintsApplied = true;
            applyConstraints();
            onLayout();
        }
    });
    auto& d = *AppComponent::dispatcher();
    _appListeners.push_back(
        d.connect(AppEvent::RESIZE, [this](rt::Event& e) { onResize(&e.as<AppEvent>()); }));
    // Makes a listener that keeps one slot up to date. An opening event stores the view it
    // carries, or null if it carries none; a closing event clears the slot whichever view sent it.
    // The stored pointers do not own the views.
    auto remember = [this](IAppView** slot, bool opening) {
        return [this, slot, opening](rt::Event& e) {
            if (!opening) {
                *slot = nullptr;
                return;
            }
            const EventData* data = e.as<AppEvent>().data();
            *slot = data ? data->getOr<IAppView*>("view", nullptr) : nullptr;
        };
    };
    _appListeners.push_back(d.connect(AppEvent::MENU_OPENING, remember(&_openMenuView, true)));
    _appListeners.push_back(d.connect(AppEvent::MENU_CLOSED, remember(&_openMenuView, false)));
    _appListeners.push_back(d.connect(AppEvent::HELP_OPENING, remember(&_openHelpView, true)));
    _appListeners.push_back(d.connect(AppEvent::HELP_CLOSED, remember(&_openHelpView, false)));
}

// Virtual calls no longer reach derived classes here, so a derived release() has to be called
// before destruction for its own cleanup to run.
AppView::~AppView() {
    if (!released()) AppView::release();
}

const rt::DisplayObjectPtr& AppView::view() const {
    if (!_view) throw std::logic_error("Cannot get view for " + toString());
    return _view;
}

// The view must already be owned by a shared_ptr, so this cannot be called from a constructor.
std::shared_ptr<IViewTransitionController> AppView::getViewTransitionController() {
    return std::make_shared<DefaultViewTransitionController>(dispatcher(), shared_from_this());
}

void AppView::addConstraint(Constraint constraint) {
    _constraints.push_back(std::move(constraint));
}

// Constraints run in the order they were added, so a later one can build on the positions set by
// an earlier one. With no constraints the cached items are left as they are.
void AppView::applyConstraints() {
    if (_constraints.empty()) return;
    for (auto& c : _constraints) c.apply();
    for (auto& item : _cacheAsBitmapItems) {
        // Drawn again at the new size.
        item->setCacheAsBitmap(false);
        item->setCacheAsBitmap(true);
        item->setCacheAsBitmapMatrix(rt::Matrix::identity());
    }
}

void AppView::clearConstraints() { _constraints.clear(); }

void AppView::addCacheAsBitmapItem(rt::DisplayObjectPtr item) {
    if (item) _cacheAsBitmapItems.push_back(std::move(item));
}

void AppView::addCacheAsBitmapItems(const std::vector<rt::DisplayObjectPtr>& items) {
    for (const auto& i : items) addCacheAsBitmapItem(i);
}

void AppView::clearCacheAsBitmapItems() { _cacheAsBitmapItems.clear(); }

void AppView::handleResize(double, double) { relayout(); }

void AppView::relayout() {
    if (!_constraintsApplied) return;
    applyConstraints();
    onLayout();
}

void AppView::onResize(const AppEvent* event) {
    // A size carried by the event wins; without data the device's current stage size is used.
    if (event && event->data()) {
        handleResize(event->data()->number("width"), event->data()->number("height"));
        return;
    }
    const rt::Rect& screen = Device::currentDevice().stageRect();
    handleResize(screen.width, screen.height);
}

void AppView::destroyControl(const std::shared_ptr<IUIControl>& control) {
    if (!control) return;
    // A control that is not itself a display object skips the removal but is still destroyed.
    if (auto item = std::dynamic_pointer_cast<rt::DisplayObject>(control)) item->removeFromParent();
    control->destroy();
}

void AppView::destroyControls(const std::vector<std::shared_ptr<IUIControl>>& controls) {
    for (const auto& c : controls) destroyControl(c);
}

void AppView::onViewDisplayed() {
    // Showing the view again must not add a second listener, or one key press would be handled
    // twice.
    if (_keyListener.connected() || !rt::Runtime::hasCurrent()) return;
    _keyListener = rt::Runtime::current().stage().connect(rt::KeyEvents::KEY_DOWN,
                                                          [this](rt::Event& e) { onKeyDown(e); });
}

// Picks one receiver for the back key: the open menu first, then the open help view, then the
// current screen. Each displayed view listens on the stage, so whichever runs first stops the
// event for the others.
void AppView::onKeyDown(rt::Event& event) {
    if (event.as<rt::KeyEvent>().keyCode != rt::Keys::BACK) return;
    auto consume = [&event] {
        event.preventDefault();
        event.stopImmediatePropagation();
    };
    if (_openMenuView) {
        consume();
        _openMenuView->onKeyboardBack();
        return;
    }
    if (_openHelpView) {
        consume();
        _openHelpView->onKeyboardBack();
        return;
    }
    auto* nav = controllerAs<NavigationController>(ControllerList::ROOT_NAV);
    IAppView* current = nav ? nav->currentView().get() : nullptr;
    // The default action is not prevented here, which leaves the platform free to close the app. A
    // missing current view, as during start-up, is treated the same way.
    if (!current || current->leavesAppOnBack()) {
        rt::log::debug("app start up or HomeView exit app, currentView {}",
                       current ? current->toString() : std::string("null"));
        // One outcome per press: the other screens' listeners need not decide again.
        event.stopImmediatePropagation();
        return;
    }
    rt::log::debug("handling keyboard back in {}", current->toString());
    consume();
    current->onKeyboardBack();
}

// The app listeners go first because they hold a pointer to this view. The base class is released
// last, and from then on view() throws.
void AppView::release() {
    _appListeners.clear();
    _openMenuView = nullptr;
    _openHelpView = nullptr;
    clearConstraints();
    clearCacheAsBitmapItems();
    _keyListener.disconnect();
    _firstPlacement.disconnect();
    if (_view) {
        _view->removeFromParent();
        _view.reset();
    }
    AppComponent::release();
}

}  // namespace frettle
