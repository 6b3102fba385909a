#pragma once

#include <string>
#include <vector>

#include "runtime/signal/Signal.h"

namespace rt {

// A native alert dialog: a title, a message and its buttons. Button index 0 is the cancel
// button; the further buttons follow from 1 in the order given.
struct AlertRequest {
    int id = 0;
    std::string title;
    std::string message;
    std::string cancelLabel;
    std::vector<std::string> otherLabels;
};

// An alert was closed with the button at `buttonIndex`.
struct AlertClosed {
    int id = 0;
    int buttonIndex = 0;
};

// The platform's alert dialogs. The closed notice always arrives after show() has returned, on
// the app's event loop.
class INativeAlert {
public:
    virtual ~INativeAlert() = default;
    virtual void show(const AlertRequest& request) = 0;
    virtual Signal<const AlertClosed&>& closed() = 0;
};

}  // namespace rt
