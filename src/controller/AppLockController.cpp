/*
 * Decides when the lock screen goes up and comes down. The end of start-up and each later stage
 * activation lead to checkLockApp(), which locks only if Settings reports itself secured. lock()
 * and unlockApplication() set the flag that the back-key handler and locked() read, then announce
 * the change through the dispatcher.
 */
#include "src/controller/AppLockController.h"

#include "runtime/Runtime.h"
#include "runtime/event/InputEvents.h"
#include "runtime/util/Log.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/model/Settings.h"
#include "src/view/LoginView.h"

namespace frettle {

AppLockController::AppLockController(DispatcherPtr dispatcher, rt::DisplayContainerPtr container)
    : AppComponent(std::move(dispatcher)), _container(std::move(container)) {
    registerController(ControllerList::APP_LOCK);
    _startUp = AppComponent::dispatcher()->connect(AppEvent::START_UP_COMPLETE,
                                                   [this](rt::Event&) { onStartUpComplete(); });
    // Made before any screen listens for keys, so it hears the back key first.
    if (rt::Runtime::hasCurrent())
        _backKey =
            rt::Runtime::current().stage().connect(rt::KeyEvents::KEY_DOWN, [this](rt::Event& e) {
                // Other keys, and the back key while unlocked, pass on untouched.
                if (!_appLocked || e.as<rt::KeyEvent>().keyCode != rt::Keys::BACK) return;
                // Neither the screen beneath nor the platform: the app stays as it is.
                e.preventDefault();
                e.stopImmediatePropagation();
                rt::log::debug("AppLockController kept the back key while locked");
            });
}

AppLockController::~AppLockController() {
    if (!released()) AppLockController::release();
}

void AppLockController::onStartUpComplete() {
    _startUp.disconnect();  // heard once
    // Activations are heard only from here on, so one that arrives during start-up cannot lock;
    // the direct check below covers that time.
    if (rt::Runtime::hasCurrent())
        _activate = rt::Runtime::current().stage().connect(rt::StageEvents::ACTIVATE,
                                                           [this](rt::Event&) { checkLockApp(); });
    checkLockApp();
}

void AppLockController::checkLockApp() {
    auto* settings = modelAs<Settings>(ModelList::SETTINGS);
    if (settings && settings->secured()) lock();
}

// May run again while locked, for example on a second activation: the existing screen is kept, but
// APP_LOCKED is sent once more.
void AppLockController::lock() {
    if (!_loginView) {
        _loginView = std::make_shared<LoginView>(dispatcher(), [this] { unlockApplication(); });
        if (_container) _container->addChild(_loginView->view());
    }
    _appLocked = true;
    AppEvent e(AppEvent::APP_LOCKED);
    dispatcher()->dispatchEvent(e);
}

void AppLockController::unlockApplication() {
    if (_loginView) {
        // Kept alive until this call returns: the lock screen may be what called.
        auto view = std::move(_loginView);
        view->release();
    }
    // Cleared before the event goes out, so a listener that asks locked() already gets false.
    _appLocked = false;
    AppEvent e(AppEvent::APP_UNLOCKED);
    dispatcher()->dispatchEvent(e);
}

// The listeners capture this, so they are disconnected before the members they use are dropped.
void AppLockController::release() {
    if (released()) return;
    _startUp.disconnect();
    _activate.disconnect();
    _backKey.disconnect();
    if (_loginView) _loginView->release();
    _loginView.reset();
    _container.reset();
    AppComponent::release();
}

}  // namespace frettle
