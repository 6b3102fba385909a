#pragma once

#include <memory>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/EventDispatcher.h"
#include "src/core/AppComponent.h"
#include "src/core/IAppLockState.h"

namespace frettle {

class LoginView;

// Covers the app with the lock screen whenever it starts or becomes active again while a PIN
// is stored, and takes it away once the right PIN is typed. Registered as APP_LOCK. The lock
// screen lies in its own layer above everything and leaves navigation untouched. While it is up
// the platform back key does nothing at all.
class AppLockController : public AppComponent, public IAppLockState {
public:
    AppLockController(DispatcherPtr dispatcher, rt::DisplayContainerPtr container);
    ~AppLockController() override;
    void release() override;

    bool appLocked() const { return _appLocked; }
    bool locked() const override { return _appLocked; }
    // Locks when a PIN is stored; otherwise nothing.
    void checkLockApp();
    // Called by the lock screen once its fade has ended.
    void unlockApplication();

    const std::shared_ptr<LoginView>& loginView() const { return _loginView; }

private:
    void lock();
    void onStartUpComplete();

    rt::DisplayContainerPtr _container;
    std::shared_ptr<LoginView> _loginView;
    bool _appLocked = false;
    rt::Connection _startUp;
    rt::Connection _activate;
    rt::Connection _backKey;
};

}  // namespace frettle
