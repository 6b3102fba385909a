#pragma once

#include <memory>

#include "runtime/alert/INativeAlert.h"

namespace rt {

// The alert dialogs the app uses, one per process. They start as a recording one (so tests and
// headless runs never open a window) until the window host installs its own.
class NativeAlerts {
public:
    static std::shared_ptr<INativeAlert> current();
    static void install(std::shared_ptr<INativeAlert> alert);
    // Back to a fresh recording alert.
    static void reset();
};

}  // namespace rt
