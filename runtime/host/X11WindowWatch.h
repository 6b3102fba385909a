#pragma once

#include <memory>

typedef struct SDL_Window SDL_Window;
typedef union SDL_Event SDL_Event;

namespace rt {

// Another X client may destroy the window (xdotool windowclose, a window manager's kill).
// Xlib's default error handler would then end the program with status 1 at the first request
// that names the window, skipping the stores and the instance lock. While a watch lives, errors
// naming its window are taken as the window's loss instead, and the host ends its loop in order.
class X11WindowWatch {
public:
    // Before SDL starts its X11 video: SDL keeps the handler it finds, chains to it and puts it
    // back when video shuts down, so errors that SDL's own clean-up causes reach it too.
    static void takeErrors();
    // nullptr when the window is not an X11 one (Wayland, KMSDRM, Android: no other client can
    // take a window away there).
    static std::unique_ptr<X11WindowWatch> watch(SDL_Window* window);
    // Best after video has shut down: until then SDL may still name the gone window.
    ~X11WindowWatch();
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    // Notices the window's DestroyNotify among SDL's window-system events.
    void handle(const SDL_Event& event);
    // The window is gone: nothing drawn can be seen any more.
    bool lost() const;

private:
    explicit X11WindowWatch(unsigned long window) : _window(window) {}
    unsigned long _window;
};

}  // namespace rt
