#pragma once

#include <memory>
#include <vector>

#include "runtime/alert/INativeAlert.h"
#include "runtime/time/Timers.h"

typedef struct SDL_Window SDL_Window;

namespace rt {

// One button of an SDL message box, as the alert hands it over.
struct SdlAlertButton {
    int buttonId = 0;
    std::string text;
    bool returnKeyDefault = false;
    bool escapeKeyDefault = false;
};

// The window host's alert: SDL's message box over the app's window. It is modal, as a phone's
// alert is; the closed notice follows on the next turn of the event loop.
class SdlMessageBoxAlert : public INativeAlert {
public:
    explicit SdlMessageBoxAlert(SDL_Window* window) : _window(window) {}
    ~SdlMessageBoxAlert() override;

    void show(const AlertRequest& request) override;
    Signal<const AlertClosed&>& closed() override { return _closed; }

    // The buttons in the order shown: the further buttons, then cancel at the right (index 0;
    // Escape chooses it, and Return too when it is the only button).
    static std::vector<SdlAlertButton> buttonsFor(const AlertRequest& request);

private:
    SDL_Window* _window;
    Signal<const AlertClosed&> _closed;
    std::vector<TimerId> _pending;
};

}  // namespace rt
