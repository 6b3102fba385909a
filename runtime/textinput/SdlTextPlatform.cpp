/*
 * Connects the service's text input requests to SDL's global text input and clipboard calls.
 * _active keeps SDL's start and stop calls paired, while _keyboardShown records that the service
 * was told of a keyboard. poll sets _seenShown once SDL reports the keyboard on screen, and a
 * later absence becomes a deactivation by the user. stopTextInput reports one caused by content
 * instead.
 */
#include "runtime/textinput/SdlTextPlatform.h"

#include <cmath>

#include <SDL.h>

#include "runtime/display/Stage.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/util/Log.h"

namespace rt {

SdlTextPlatform::SdlTextPlatform(SDL_Window* window, TextInputService& service)
    : _window(window), _service(service) {}

SdlTextPlatform::~SdlTextPlatform() {
    if (_active) SDL_StopTextInput();
}

// A strip of no height: a stage of 800 by 600 gives y = 600, width 800, height 0.
Rect SdlTextPlatform::bottomEdge() const {
    const Stage& s = _service.stage();
    return {0, double(s.stageHeight()), double(s.stageWidth()), 0};
}

void SdlTextPlatform::startTextInput(const TextInputHints&) {
    // SDL 2 has no way to pass the keyboard type or the return key's label.
    if (!_active) SDL_StartTextInput();
    _active = true;
    if (hasSoftKeyboard() && !_keyboardShown) {
        _keyboardShown = true;
        _service.softKeyboardActivating(bottomEdge());
        _service.softKeyboardActivated(bottomEdge());
    }
}

void SdlTextPlatform::stopTextInput() {
    if (_active) SDL_StopTextInput();
    _active = false;
    if (_keyboardShown) {
        // Both flags are cleared before the service is called, so a start made from within that
        // call announces the keyboard afresh.
        _keyboardShown = false;
        _seenShown = false;
        _service.softKeyboardDeactivated(SoftKeyboardTrigger::Content);
    }
}

void SdlTextPlatform::setTextInputRect(const Rect& stageRect) {
    // Converting NaN or infinity to int is undefined in C++, so such a rectangle is dropped and
    // SDL keeps the previous one.
    if (!stageRect.isFinite()) return;
    // The stage's coordinates are the window's.
    SDL_Rect r{static_cast<int>(std::floor(stageRect.x)), static_cast<int>(std::floor(stageRect.y)),
               static_cast<int>(std::ceil(stageRect.width)),
               static_cast<int>(std::ceil(stageRect.height))};
    SDL_SetTextInputRect(&r);
}

std::string SdlTextPlatform::clipboardText() {
    if (!SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    if (!text) {
        log::debug("text input: the clipboard could not be read: {}", SDL_GetError());
        return {};
    }
    // SDL hands over ownership of the buffer, so it is copied first and then released with
    // SDL_free.
    std::string out = text;
    SDL_free(text);
    return out;
}

void SdlTextPlatform::setClipboardText(const std::string& utf8) {
    if (SDL_SetClipboardText(utf8.c_str()) != 0)
        log::debug("text input: the clipboard could not be written: {}", SDL_GetError());
}

bool SdlTextPlatform::hasSoftKeyboard() const { return SDL_HasScreenKeyboardSupport() == SDL_TRUE; }

void SdlTextPlatform::poll() {
    if (!_keyboardShown || !_window) return;
    // The keyboard appears a moment after text input starts; only one seen and then gone was
    // put away by the user.
    if (SDL_IsScreenKeyboardShown(_window)) {
        _seenShown = true;
        return;
    }
    if (!_seenShown) return;
    _keyboardShown = false;
    _seenShown = false;
    _active = false;
    SDL_StopTextInput();
    _service.softKeyboardDeactivated(SoftKeyboardTrigger::User);
}

}  // namespace rt
