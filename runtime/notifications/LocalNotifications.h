#pragma once

#include <memory>

#include "runtime/notifications/ILocalNotifications.h"

namespace rt {

// The plug-in the app uses, one per process. It starts as a recording one (so tests and headless
// runs never reach the desktop) until the window host installs the desktop's.
class LocalNotifications {
public:
    static std::shared_ptr<ILocalNotifications> current();
    static void install(std::shared_ptr<ILocalNotifications> plugin);
    // Back to a fresh recording plug-in; the one installed goes once its last user lets go.
    static void reset();
};

}  // namespace rt
