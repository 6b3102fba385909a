/*
 * Turns a request into SDL button records, blocks in SDL's message box until it closes, then
 * reports the choice through the closed signal. The notice goes out from a zero-delay timer, or
 * directly when no runtime is current. Pending timers are tracked so the destructor can cancel
 * them.
 */
#include "runtime/alert/SdlMessageBoxAlert.h"

#include <SDL.h>

#include <algorithm>

#include "runtime/Runtime.h"
#include "runtime/util/Log.h"

namespace rt {

SdlMessageBoxAlert::~SdlMessageBoxAlert() {
    if (Runtime::hasCurrent())
        for (TimerId id : _pending) Runtime::current().timers().cancel(id);
}

std::vector<SdlAlertButton> SdlMessageBoxAlert::buttonsFor(const AlertRequest& request) {
    std::vector<SdlAlertButton> buttons;
    // Ids start at 1 because 0 is cancel: labels {Retry, Later} give ids 1, 2, 0, with Return on 1
    // and Escape on 0.
    for (std::size_t i = 0; i < request.otherLabels.size(); ++i)
        buttons.push_back({static_cast<int>(i) + 1, request.otherLabels[i], i == 0, false});
    buttons.push_back({0, request.cancelLabel, request.otherLabels.empty(), true});
    return buttons;
}

void SdlMessageBoxAlert::show(const AlertRequest& request) {
    std::vector<SdlAlertButton> buttons = buttonsFor(request);
    std::vector<SDL_MessageBoxButtonData> data;
    // Each entry points into the strings of buttons, so that vector must stay unchanged until
    // SDL_ShowMessageBox returns.
    for (const auto& b : buttons) {
        Uint32 flags = 0;
        if (b.returnKeyDefault) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.escapeKeyDefault) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, b.buttonId, b.text.c_str()});
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = _window;
    box.title = request.title.c_str();
    box.message = request.message.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        log::warn("alert {} could not be shown: {}", request.id, SDL_GetError());
        chosen = 0;
    }
    // Closing the box by the window manager reports -1: that is a cancel.
    if (chosen < 0) chosen = 0;
    AlertClosed closed{request.id, chosen};
    if (!Runtime::hasCurrent()) {
        _closed.dispatch(closed);
        return;
    }
    // The callback needs its own timer id, known only once setTimeout returns, hence the shared
    // holder.
    auto id = std::make_shared<TimerId>(0);
    *id = Runtime::current().timers().setTimeout(0, [this, closed, id] {
        std::erase(_pending, *id);
        _closed.dispatch(closed);
    });
    _pending.push_back(*id);
}

}  // namespace rt
